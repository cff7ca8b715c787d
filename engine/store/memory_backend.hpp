#pragma once
// Settings kept in process memory only: the test back end and the fallback when no database can
// be written. Nothing survives the process.
#include "engine/store/settings_store.hpp"

namespace eng {

class MemoryBackend final : public StoreBackend {
public:
    explicit MemoryBackend(std::string label = "memory", std::map<std::string, StoreValue> initial = {});
    std::map<std::string, StoreValue> loadAll() override;
    bool commit(const std::map<std::string, StoreValue>& values, const std::vector<std::string>& erased,
                bool eraseAll) override;
    std::string describe() const override;

private:
    std::string label_;
    std::map<std::string, StoreValue> values_;
};

}  // namespace eng
