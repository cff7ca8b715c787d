#pragma once
// The shipped level scenes as a player gets them: the program's own start (GameApp), a scene
// opened from its file, the chosen car spawned by the level's VehicleMenu, keys and pad axes.
#include <cmath>
#include <string>

#include "app/game_app.hpp"
#include "engine/core/api.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "error_watch.hpp"
#include "game/vehicles/stunt_detect.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace gametest {

// Errors logged that a test does not announce fail it.
struct LevelPlay : ErrorWatch {
    app::GameApp game{config()};
    static app::AppConfig config() {
        app::AppConfig c;
        c.assetsDir = std::string(STUNTLINE_SOURCE_DIR) + "/assets";
        return c;
    }
    LevelPlay() {
        app::registerAllTypes();
        game.overrideSetting("probe.timeout_seconds", "1");
    }
    ~LevelPlay() { eng::Input::reset(); }

    // Opens `scene` with "CurrentCar" = car (and "rate" = 1: no rate-us panel over the HUD).
    // The values are stored before the scene opens, as the menus would have stored them.
    bool open(const std::string& scene, int car = 0, int missionSelect = 0) {
        std::string error;
        if (!game.launched() && !game.launch(error)) return false;
        eng::Prefs::setInt("CurrentCar", car);
        eng::Prefs::setInt("missionSelect", missionSelect);
        eng::Prefs::setInt("rate", 1);
        return game.launch(error, scene);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game.frame(1.0 / 60.0);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60))); }
    game::VehicleMenu* menu() { return game::VehicleMenu::_instance.get(); }
    eng::VehicleController* car() {
        game::VehicleMenu* m = menu();
        return m ? m->vp.get() : nullptr;
    }
    game::StuntDetect* stunter() {
        game::VehicleMenu* m = menu();
        return m ? m->stunter.get() : nullptr;
    }
    // Puts the bound car at `pos` facing `heading` degrees, at rest.
    void place(const eng::Vec3& pos, float heading) {
        eng::VehicleController* v = car();
        v->transform().setPositionAndRotation(pos, eng::Quat::euler(0, heading, 0));
        eng::PhysicsWorld::current().syncTransforms();
        v->body()->setVelocity({});
        v->body()->setAngularVelocity({});
    }
    static void key(const char* name, bool held) { eng::Input::setKeyHeld(name, held); }
};

}  // namespace gametest
