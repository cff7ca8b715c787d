// Templates (resources): registered by code or read on first use through the resolver.
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

// A name is replaced if it is already registered, which destroys the old object, so pointers
// loadTemplate gave out for it end there. Null changes nothing.
void Engine::addTemplate(const std::string& name, std::unique_ptr<GameObject> tmpl) {
    if (tmpl) templates_[name] = std::move(tmpl);
}

GameObject* Engine::loadTemplate(const std::string& name) {
    std::string error;
    GameObject* t = loadTemplate(name, error);
    if (!t) log::error(error);
    return t;
}

GameObject* Engine::loadTemplate(const std::string& name, std::string& error) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second.get();
    std::string why;
    if (resolver_) {
        auto t = resolver_(name, why);
        if (t) {
            GameObject* raw = t.get();
            templates_[name] = std::move(t);
            return raw;
        }
    }
    // Failures are not remembered, so the next call asks the resolver again. On success error
    // keeps whatever it held before.
    error = "Template '" + name + "' couldn't be loaded: " + (why.empty() ? "not found" : why);
    return nullptr;
}

}  // namespace eng
