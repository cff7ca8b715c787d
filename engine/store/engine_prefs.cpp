// The engine's settings store and the Prefs facade. They live here, above the core, so that the
// core knows the store only by a forward declaration (engine/core/engine.hpp).
#include "engine/core/api.hpp"
#include "engine/core/engine.hpp"
#include "engine/store/settings_store.hpp"

namespace eng {

void SettingsStoreDeleter::operator()(SettingsStore* s) const noexcept { delete s; }

SettingsStore& Engine::prefs() {
    if (!prefs_) prefs_.reset(SettingsStore::inMemory().release());
    return *prefs_;
}

void Engine::setPrefs(std::unique_ptr<SettingsStore> s) {
    if (s) prefs_.reset(s.release());
}

void Engine::commitPrefs() {
    if (prefs_) prefs_->endFrame();
}

int Prefs::getInt(const std::string& k, int def) { return Engine::current().prefs().getInt(k, def); }
void Prefs::setInt(const std::string& k, int v) { Engine::current().prefs().setInt(k, v); }
float Prefs::getFloat(const std::string& k, float def) { return Engine::current().prefs().getFloat(k, def); }
void Prefs::setFloat(const std::string& k, float v) { Engine::current().prefs().setFloat(k, v); }
std::string Prefs::getString(const std::string& k, const std::string& def) {
    return Engine::current().prefs().getString(k, def);
}
void Prefs::setString(const std::string& k, const std::string& v) { Engine::current().prefs().setString(k, v); }
bool Prefs::save() { return Engine::current().prefs().save(); }

}  // namespace eng
