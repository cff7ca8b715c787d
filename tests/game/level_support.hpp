#pragma once
// The shipped level scenes as a player gets them: the shipped build list, a scene opened from its
// file, the chosen car spawned by the level's VehicleMenu, keys and pad axes.
#include <cmath>
#include <string>

#include "engine/core/api.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game_fixture.hpp"
#include "game/vehicles/stunt_detect.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace gametest {

// Errors logged that a test does not announce fail it.
struct LevelPlay : GameFixture {
    LevelPlay() {
        config("probe.timeout_seconds", "1");
        const eng::data::Catalogue& cat = shippedCatalogue();
        if (!engine.setBuildList(cat.buildList())) throw std::runtime_error("shipped build list refused");
        engine.setTemplateResolver(cat.templateResolver());
    }
    ~LevelPlay() { eng::Input::reset(); }

    // Opens `scene` with "CurrentCar" = car (and "rate" = 1: no rate-us panel over the HUD).
    // The values are stored before the scene opens, as the menus would have stored them.
    using GameFixture::open;
    bool open(const std::string& scene, int car = 0, int missionSelect = 0) {
        eng::Prefs::setInt("CurrentCar", car);
        eng::Prefs::setInt("missionSelect", missionSelect);
        eng::Prefs::setInt("rate", 1);
        const eng::BuildEntry* e = engine.findBuildEntry(scene);
        return e && engine.openSceneNow(*e);  // as a launch does: the first frame is the test's
    }
    void frames(int n) { GameFixture::frames(n); }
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
