#include "app/engine_bridge.hpp"

#include "engine/core/registry.hpp"

namespace app {

namespace {
std::string missing(const char* module) { return std::string(module) + " is not available in this build"; }
}  // namespace

void registerEngineTypes() { eng::registerCoreTypes(); }

void ensureEngineSystems(eng::Engine&) {}

std::string deliverTrigger(eng::GameObject&, eng::GameObject&, bool) { return missing("physics (triggers)"); }
std::string deliverCollision(eng::GameObject&, eng::GameObject&) { return missing("physics (collisions)"); }
std::string placeBody(eng::GameObject&) { return {}; }  // no physics module: there is no body to move
std::string setVelocity(eng::GameObject&, const eng::Vec3&) { return missing("physics (rigid bodies)"); }
std::string pressKey(const std::string&) { return missing("input (keys)"); }
std::string setAcceleration(const eng::Vec3&) { return missing("input (accelerometer)"); }
std::string uiText(eng::GameObject&, std::string&) { return missing("the UI module (texts)"); }
std::string audioVolume(float&) { return missing("audio (volume)"); }

}  // namespace app
