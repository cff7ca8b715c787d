#include "engine/store/settings_store.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace eng {
namespace {
std::size_t changeCount(const std::map<std::string, StoreValue>& dirty, const std::vector<std::string>& erased,
                        bool eraseAll) {
    return dirty.size() + erased.size() + (eraseAll ? 1 : 0);
}
}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<StoreBackend> backend)
    : backend_(backend ? std::move(backend) : makeMemoryBackend()), values_(backend_->loadAll()),
      lastCommitFailed_(!backend_->writable()) {}  // a back end that cannot write said so already

SettingsStore::~SettingsStore() {
    if (!hasPending() || commitPending()) return;
    log::error("settings store: ", changeCount(dirty_, erased_, eraseAll_),
               " pending change(s) could not be written to ", backend_->describe(), " at shutdown and are lost");
}

std::unique_ptr<SettingsStore> SettingsStore::inMemory() { return std::make_unique<SettingsStore>(makeMemoryBackend()); }

std::unique_ptr<SettingsStore> SettingsStore::openFile(const std::string& path) {
    return std::make_unique<SettingsStore>(makeSqliteBackend(path));
}

namespace {
template <class T>
T read(const std::map<std::string, StoreValue>& values, const std::string& key, const T& def) {
    auto it = values.find(key);
    if (it == values.end()) return def;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : def;
}
}  // namespace

int SettingsStore::getInt(const std::string& key, int def) const { return read(values_, key, def); }
float SettingsStore::getFloat(const std::string& key, float def) const { return read(values_, key, def); }
std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    return read(values_, key, def);
}

namespace {
void set(std::map<std::string, StoreValue>& values, std::map<std::string, StoreValue>& dirty,
         std::vector<std::string>& erased, const std::string& key, StoreValue value) {
    // A pending deletion of the key would run before the write anyway; dropping it keeps the
    // transaction small.
    erased.erase(std::remove(erased.begin(), erased.end(), key), erased.end());
    values[key] = value;
    dirty[key] = std::move(value);
}
}  // namespace

void SettingsStore::setInt(const std::string& key, int value) { set(values_, dirty_, erased_, key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { set(values_, dirty_, erased_, key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) {
    set(values_, dirty_, erased_, key, value);
}

bool SettingsStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void SettingsStore::deleteKey(const std::string& key) {
    values_.erase(key);
    dirty_.erase(key);
    // After deleteAll the back end loses every key anyway; otherwise the row may exist on disk
    // even when this store never loaded it (a row it could not read), so delete it regardless.
    if (!eraseAll_ && std::find(erased_.begin(), erased_.end(), key) == erased_.end()) erased_.push_back(key);
}

void SettingsStore::deleteAll() {
    values_.clear();
    dirty_.clear();
    erased_.clear();
    eraseAll_ = true;
}

bool SettingsStore::save() { return !hasPending() || commitPending(); }

void SettingsStore::endFrame() {
    if (hasPending()) commitPending();
}

bool SettingsStore::hasPending() const { return eraseAll_ || !dirty_.empty() || !erased_.empty(); }

bool SettingsStore::commitPending() {
    if (!backend_->commit(dirty_, erased_, eraseAll_)) {
        // Keep everything dirty and try again next frame; say so once per failure streak.
        if (!lastCommitFailed_) {
            std::string why = backend_->lastError();
            log::error("settings store: could not write ", changeCount(dirty_, erased_, eraseAll_),
                       " change(s) to ", backend_->describe(), why.empty() ? "" : " (" + why + ")",
                       "; keeping them and retrying every frame");
        }
        lastCommitFailed_ = true;
        return false;
    }
    if (lastCommitFailed_) log::info("settings store: writing to ", backend_->describe(), " works again");
    lastCommitFailed_ = false;
    dirty_.clear();
    erased_.clear();
    eraseAll_ = false;
    return true;
}

}  // namespace eng
