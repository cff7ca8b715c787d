// The shipped free-roam scene as a player gets it: loaded from its file, the car under the
// desktop keys, the chase camera behind it.
#include <gtest/gtest.h>

#include "app/game_app.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/effects/ambient_scripts.hpp"
#include "game/effects/ocean.hpp"
#include "game/error_watch.hpp"

using namespace eng;

namespace {
// Starts the real game on the free-roam scene for each test. The game is a member, so it exists
// before the constructor body prepares and launches it.
struct FreeRoam : ::testing::Test, gametest::ErrorWatch {
    app::GameApp game{config()};
    static app::AppConfig config() {
        app::AppConfig c;
        c.assetsDir = std::string(STUNTLINE_SOURCE_DIR) + "/assets";
        return c;
    }
    FreeRoam() {
        app::registerAllTypes();
        // The setting and the type registration come before launch(), which loads the scene.
        game.overrideSetting("probe.timeout_seconds", "1");
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns from the function and so does not compile
        // in a constructor.
        EXPECT_TRUE(game.launch(error, "Free Mode")) << error;
    }
    // Input is global, so keys and axes left held would carry over into the next test.
    ~FreeRoam() override { Input::reset(); }
    void seconds(double s) {
        // Adding 0.5 rounds to the nearest whole frame, so a product that comes out just under a
        // whole number does not lose one.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) game.frame(1.0 / 60.0);
    }
    // Looks the car up on each call, so the result belongs to the scene that is open now.
    VehicleController* car() { return game.engine().find("Player Car")->getComponent<VehicleController>(); }
};
}  // namespace

TEST_F(FreeRoam, TheCarDrivesOnTheKeysAndTheCameraFollows) {
    seconds(1);  // settles on its wheels
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->groundedWheels(), 4);
    EXPECT_LT(car()->speed(), 0.5f);
    Vec3 start = car()->transform().position();
    Input::setKeyHeld("w", true);
    seconds(3);
    EXPECT_GT(car()->speed(), 15.0f);  // well on the way to highway speed
    Input::setKeyHeld("w", false);
    // No frame runs between here and the camera check, so car and camera are compared at the same
    // moment.
    Vec3 moved = car()->transform().position() - start;
    EXPECT_GT(moved.z, 20.0f);
    // The chase camera stays a few metres behind and above the car.
    Vec3 cam = game.engine().find("Main Camera")->transform().position();
    float gap = distance(cam, car()->transform().position());
    EXPECT_GT(gap, 3.0f);
    EXPECT_LT(gap, 15.0f);
}

TEST_F(FreeRoam, SteeringKeysTurnTheCar) {
    seconds(1);
    float heading = car()->transform().eulerAngles().y;
    Input::setKeyHeld("w", true);
    Input::setKeyHeld("d", true);
    seconds(2);
    // The difference in heading is in degrees. The upper limit below rejects an angle that has
    // wrapped round, such as 350 for a slight turn to the left.
    float turned = car()->transform().eulerAngles().y - heading;
    EXPECT_GT(turned, 20.0f);  // to the right
    EXPECT_LT(turned, 180.0f);
    EXPECT_GT(car()->transform().position().x, 1.0f);
}

TEST_F(FreeRoam, AGamepadDrivesItToo) {
    seconds(1);
    // Sets the axes directly, without any key held. They stay set until the fixture resets the
    // input.
    Input::setAxis("Vertical", 1.0f);     // right trigger down
    Input::setAxis("Horizontal", -0.4f);  // stick part way left
    seconds(2);
    EXPECT_GT(car()->speed(), 8.0f);
    EXPECT_LT(car()->transform().position().x, -1.0f);
}

TEST_F(FreeRoam, ByDayAndNightTheSceneCarriesItsSeaSkyAndSpawner) {
    // The fixture has already launched the day scene, so this also covers launching again in a
    // running game, first the same scene and then the other.
    for (const char* scene : {"Free Mode", "Free Mode Night"}) {
        std::string error;
        ASSERT_TRUE(game.launch(error, scene)) << error;
        seconds(0.5);
        Engine& e = game.engine();
        GameObject* spawner = e.find("Player Car/TrafficSpawner");
        ASSERT_NE(spawner, nullptr) << scene << ": the spawner rides with the car";
        // No offset of its own, so the spawner sits exactly where the car is.
        EXPECT_EQ(spawner->transform().localPosition(), (Vec3{0, 0, 0}));
        auto* ocean = e.findObjectOfType<game::Ocean>();
        ASSERT_NE(ocean, nullptr);
        EXPECT_EQ(ocean->gridSize(), 100) << scene;
        EXPECT_FALSE(ocean->isUnderwater());
        EXPECT_LT(ocean->transform().position().y, 0) << "the sea lies below the island's ground";
        auto* sky = e.findObjectOfType<game::SkyboxRenderer>();
        ASSERT_NE(sky, nullptr);
        // The camera's background has to follow the sky of the scene, by night as well as by day.
        EXPECT_EQ(e.find("Main Camera")->getComponent<Camera>()->clearColor, sky->_skyboxMaterial);
    }
}
