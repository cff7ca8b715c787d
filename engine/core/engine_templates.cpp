// Templates (resources): registered by code or read on first use through the resolver.
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

void Engine::addTemplate(const std::string& name, std::unique_ptr<GameObject> tmpl) {
    if (tmpl) templates_[name] = std::move(tmpl);
}

GameObject* Engine::loadTemplate(const std::string& name) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second.get();
    if (resolver_) {
        std::string error;
        auto t = resolver_(name, error);
        if (t) {
            GameObject* raw = t.get();
            templates_[name] = std::move(t);
            return raw;
        }
        log::error("Template '", name, "' couldn't be loaded: ", error.empty() ? "not found" : error);
        return nullptr;
    }
    log::error("Template '", name, "' couldn't be loaded: not found");
    return nullptr;
}

}  // namespace eng
