#include "app/engine_bridge.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/ui.hpp"

namespace app {

namespace {
std::string missing(const char* module) { return std::string(module) + " is not available in this build"; }
}  // namespace

void registerEngineTypes() {
    eng::registerCoreTypes();
    eng::registerUiTypes();
}

void ensureEngineSystems(eng::Engine& engine) {
    // A fresh start: no key, touch or pointer of the previous run carries over.
    eng::Input::reset();
    eng::ui::resetPointers();
    eng::InputSystem::ensure(engine);
    eng::ui::UiSystem::ensure(engine);
}

std::string deliverTrigger(eng::GameObject&, eng::GameObject&, bool) { return missing("physics (triggers)"); }
std::string deliverCollision(eng::GameObject&, eng::GameObject&) { return missing("physics (collisions)"); }
std::string placeBody(eng::GameObject&) { return {}; }  // no physics module: there is no body to move
std::string setVelocity(eng::GameObject&, const eng::Vec3&) { return missing("physics (rigid bodies)"); }

std::string pressKey(const std::string& name) {
    eng::Input::pressKey(name);
    return {};
}

std::string setAcceleration(const eng::Vec3& a) {
    eng::Input::setAcceleration(a);
    return {};
}

std::string uiText(eng::GameObject& obj, std::string& out) {
    auto* t = obj.getComponent<eng::ui::Text>();
    if (!t) return "'" + obj.path() + "' has no Text component";
    out = t->text();
    return {};
}

std::string audioVolume(float& out) {
    out = eng::AudioListener::volume();
    return {};
}

}  // namespace app
