/*
 * Folds each batch of committed changes into one in-process map and hands out copies of it on
 * load.
 */
#include "engine/store/memory_backend.hpp"

namespace eng {

MemoryBackend::MemoryBackend(std::string label, std::map<std::string, StoreValue> initial)
    : label_(std::move(label)), values_(std::move(initial)) {}

// A copy, so edits the store makes to its values reach this map only through commit.
std::map<std::string, StoreValue> MemoryBackend::loadAll() { return values_; }

bool MemoryBackend::commit(const std::map<std::string, StoreValue>& values, const std::vector<std::string>& erased,
                           bool eraseAll) {
    // Same order as the database: wipe, then single deletions, then the writes.
    if (eraseAll) values_.clear();
    // Erasing a key that is not held does nothing; one that is also in `values` ends up with the
    // written value.
    for (const auto& key : erased) values_.erase(key);
    for (const auto& [key, value] : values) values_[key] = value;
    // No failure is ever reported, so the store drops its pending changes after each commit.
    return true;
}

std::string MemoryBackend::describe() const { return label_; }

std::unique_ptr<StoreBackend> makeMemoryBackend() { return std::make_unique<MemoryBackend>(); }

}  // namespace eng
