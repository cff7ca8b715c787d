/*
 * Registers the engine's component types by calling each module's own function, core first, then
 * connects desktop driving to the input module.
 */
#include "engine/platform/engine_types.hpp"

#include "engine/core/registry.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/renderer.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "engine/ui/ui.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "engine/vehicle/reference_car.hpp"

namespace eng {

void registerEngineTypes() {
    registerCoreTypes();
    registerPhysicsTypes();
    registerVehicleTypes();
    registerTrafficTypes();
    registerUiTypes();
    registerRenderTypes();
    // Desktop driving reads the input module's keys (window or scenario `key` alike).
    DesktopInput::setDefaultSources([](const std::string& key) { return Input::getKey(key); },
                                    [](const std::string& axis) { return Input::getAxis(axis); });
}

}  // namespace eng
