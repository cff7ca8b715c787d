// A shipped trick level as a player meets it: its on-screen controls pressed by pointer drive the
// garage's car, its pause panel stops the countdown and switches the steering scheme.
#include <gtest/gtest.h>

#include "app/game_app.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/flow/names.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/vehicles/mobile_input.hpp"
#include "game/vehicles/mobile_input_get.hpp"
#include "game/error_watch.hpp"

using namespace eng;

namespace {

struct TrickLevel : ::testing::Test, gametest::ErrorWatch {
    app::GameApp game{config()};
    static app::AppConfig config() {
        app::AppConfig c;
        c.assetsDir = std::string(STUNTLINE_SOURCE_DIR) + "/assets";
        return c;
    }
    TrickLevel() {
        app::registerAllTypes();
        game.overrideSetting("probe.timeout_seconds", "1");
        std::string error;
        EXPECT_TRUE(game.launch(error, "Level 11")) << error;
    }
    ~TrickLevel() override {
        ui::resetPointers();
        Input::reset();
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) game.frame(1.0 / 60.0);
    }
    GameObject* find(const std::string& path) { return game.engine().find(path); }
    std::string timerText() { return find("Level Timer/Timer Text")->getComponent<ui::Text>()->text(); }
    // Screen pixels of the centre of a widget (headless screen 1280 x 720, the canvases' size).
    static Vec2 at(float x, float y) { return {x, y}; }
};

TEST_F(TrickLevel, OnScreenControlsDriveTheCarAndThePausePanelStopsTheClock) {
    seconds(1);
    EXPECT_EQ(timerText(), "02:29");
    // The garage's car the level spawned, moved back to a clear run behind the ramp.
    GameObject* car = game.engine().findWithTag(game::tags::Car);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "Comet(Clone)");
    auto* vp = car->getComponent<VehicleController>();
    car->transform().setPositionAndRotation({0, 1.2f, -20}, Quat::euler(0, 0, 0));
    PhysicsWorld::current().syncTransforms();
    vp->body()->setVelocity({});
    vp->body()->setAngularVelocity({});
    auto* panel = game.engine().findWithTag(game::tags::Canves)->getComponent<game::MobileInput>();
    EXPECT_FALSE(car->getComponent<DesktopInput>()->enabled());  // the controls drive it
    EXPECT_TRUE(car->getComponent<game::MobileInputGet>()->enabled());

    // The accelerator, then a second finger on the right steering button.
    ui::pointerDown(1, at(1180, 145));
    seconds(2);
    EXPECT_GT(vp->speed(), 8.0f);
    ui::Image* gas = find("Level Base/Controls Canvas/Accelerate")->getComponent<ui::Image>();
    const Color idle{0x2f / 255.0f, 0x9e / 255.0f, 0x44 / 255.0f, 0xc8 / 255.0f};  // "#2f9e44c8"
    EXPECT_NEAR(gas->color.g, idle.g * 0.55f, 1e-3f);  // shown held: darker, opaque
    EXPECT_EQ(gas->color.a, 1);
    EXPECT_NEAR(car->transform().position().x, 0, 0.2f);
    ui::pointerDown(2, at(290, 110));
    seconds(0.7);
    EXPECT_EQ(vp->accelInput(), 1);
    EXPECT_EQ(vp->steerInput(), 1);
    EXPECT_GT(car->transform().position().x, 0.5f);  // turned right
    ui::pointerUp(1, at(1180, 145));
    ui::pointerUp(2, at(290, 110));
    seconds(0.1);
    EXPECT_EQ(vp->accelInput(), 0);
    EXPECT_EQ(vp->steerInput(), 0);
    EXPECT_NEAR(gas->color.g, idle.g, 1e-3f);  // its own colour again
    EXPECT_NEAR(gas->color.a, idle.a, 1e-3f);

    ui::click(at(1220, 660));  // pause
    EXPECT_EQ(Time::timeScale(), 0);
    ASSERT_TRUE(panel->pausePanel->activeInHierarchy());
    std::string frozen = timerText();
    seconds(1);
    EXPECT_EQ(timerText(), frozen);

    ui::click(at(735, 130));  // tilt steering
    EXPECT_TRUE(panel->_Accelerometer);
    EXPECT_FALSE(panel->leftButton->activeSelf());
    EXPECT_EQ(game.engine().prefs().getString(game::keys::GameMode, ""), "Tilt");
    auto colour = [&](const char* button) {
        return find(std::string("Level Base/Pause Canvas/Pause Panel/Steering/") + button)->getComponent<ui::Image>()->color;
    };
    EXPECT_EQ(colour("Tilt"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(colour("Arrows"), (Color{1, 1, 1, 1}));

    ui::click(at(640, 510));  // resume
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(panel->pausePanel->activeInHierarchy());
    seconds(1);
    EXPECT_NE(timerText(), frozen);
}

}  // namespace

// Free roaming keeps its own car in the scene: the controls start before it, so the car takes the
// stored scheme too.
TEST(FreeRoamControls, TheScenesOwnCarTakesTheStoredTiltScheme) {
    gametest::ErrorWatch errors;
    app::AppConfig c;
    c.assetsDir = std::string(STUNTLINE_SOURCE_DIR) + "/assets";
    app::GameApp game{c};
    app::registerAllTypes();
    game.overrideSetting("probe.timeout_seconds", "1");
    std::string error;
    ASSERT_TRUE(game.launch(error, "Free Mode")) << error;
    game.engine().prefs().setString(game::keys::GameMode, "Tilt");
    Input::setAcceleration({0.3f, -0.9f, 0});
    for (int i = 0; i < 30; ++i) game.frame(1.0 / 60.0);
    auto* car = game.engine().find("Player Car");
    EXPECT_TRUE(car->getComponent<game::MobileInputGet>()->useAccelerometer);
    EXPECT_NEAR(car->getComponent<VehicleController>()->steerInput(), 0.3f, 1e-4f);
    Input::reset();
}
