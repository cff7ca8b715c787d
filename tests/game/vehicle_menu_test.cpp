// The level's VehicleMenu in the shipped level scenes: which car comes where, what it binds to
// the car, the HUD read-outs, the drift texts and the chase vehicles.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/render/car_body_mesh.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/vehicle/air_control.hpp"
#include "engine/vehicle/camera_rig.hpp"
#include "engine/vehicle/chase_driver.hpp"
#include "engine/vehicle/vehicle_audio.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/transmission.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "game/ads/rate_us.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/level/pause_panel.hpp"
#include "game/vehicles/mobile_input.hpp"
#include "game/vehicles/mobile_input_get.hpp"
#include "game/vehicles/hud_format.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace gametest;
using game::VehicleMenu;

namespace {
struct Menu : ::testing::Test, LevelPlay {
    int countNamed(const std::string& name) {
        int n = 0;
        engine.forEachObject([&](GameObject& o) { n += o.name() == name; }, true);
        return n;
    }
    static float heading(const GameObject& o) { return o.transform().eulerAngles().y; }
};
}  // namespace

TEST_F(Menu, TheChosenCarComesByTheScenesBuildIndex) {
    struct Case {
        const char* scene;
        int currentCar;
        const char* car;  // the object bound
        Vec3 at;          // where it starts
    };
    const Case cases[] = {
        {"Level 11", 5, "Phantom(Clone)", {0, 1, 0}},      // the spawn point of a level
        {"Level 11", 6, "Comet(Clone)", {0, 1, 0}},        // past the garage: car 0
        {"Level 11", -1, "Comet(Clone)", {0, 1, 0}},       // a damaged store: car 0 too
        {"Drift Mode", 2, "Glide(Clone)", {0, 1, 0}},      // free drifting
        {"Level 21", 3, "Sidewinder(Clone)", {0, 1, 100}}, // drift sub-level 0's start
        {"Free Mode", 4, "Player Car", {0, 1.2f, 0}},      // free roam keeps its own car
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " / " + std::to_string(c.currentCar));
        ASSERT_TRUE(open(c.scene, c.currentCar));
        VehicleMenu* m = menu();
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->isCarSpawn);
        Vec3 start = m->newVehicle ? m->newVehicle->transform().position() : Vec3{};
        frames(1);
        ASSERT_NE(car(), nullptr);
        GameObject& bound = car()->gameObject();
        EXPECT_EQ(bound.name(), c.car);
        EXPECT_EQ(m->newVehicle.get(), &bound);
        EXPECT_TRUE(m->isCarSpawn);
        EXPECT_FALSE(m->activateCar);
        Vec3 at = std::string(c.car) == "Player Car" ? start : bound.transform().position();
        EXPECT_NEAR(distance(at, c.at), 0.0f, 0.01f);
        EXPECT_EQ(m->cam->target.get(), &bound);
        EXPECT_EQ(m->stunter.get(), bound.getComponent<game::StuntDetect>());
        EXPECT_EQ(engine.findGameObjectsWithTag("Car").size(), 1u);  // one player car, never two
    }
}

TEST_F(Menu, TheDriftSceneTurnsTheCarToTheRecordsHeadingWhateverTheSpawnDirection) {
    ASSERT_TRUE(open("Level 21", 0, 3));
    menu()->spawnRot = {1, 0, 0};
    frames(1);
    ASSERT_NE(car(), nullptr);
    const Transform& t = car()->transform();
    EXPECT_NEAR(heading(car()->gameObject()), 198.0f, 0.01f);  // record 3: 36 x 3 + 90 degrees
    EXPECT_NEAR(distance(t.position(), Vec3{95.11f, 1, -30.9f}), 0.0f, 0.01f);
    EXPECT_GT(t.up().y, 0.999f);
}

TEST_F(Menu, AFailedSpawnIsTriedAgainEveryFrame) {
    eng::log::Capture log;
    auto saidOnce = [&](const std::string& text) {
        int n = 0;
        for (auto& e : log.entries()) n += e.text.find(text) != std::string::npos;
        EXPECT_EQ(n, 1) << text;
    };
    // A sub-level without a record, then one with.
    expectError("no level record for sub-level 12");
    expectError("the car can't be spawned yet: the drift scene has no record for sub-level 12");
    ASSERT_TRUE(open("Level 21", 0, 12));
    frames(5);
    EXPECT_EQ(car(), nullptr);
    EXPECT_TRUE(menu()->activateCar);
    EXPECT_FALSE(menu()->isCarSpawn);
    Prefs::setInt("missionSelect", 2);
    frames(1);
    ASSERT_NE(car(), nullptr);
    EXPECT_NEAR(heading(car()->gameObject()), 162.0f, 0.01f);
    EXPECT_FALSE(menu()->activateCar);
    saidOnce("no record for sub-level 12");  // once, however many frames it was tried
    // A missing car template, then the right one.
    expectError("lists no template named \"no such car\"");
    expectError("the car template 'no such car' is missing");
    ASSERT_TRUE(open("Level 11", 1));
    menu()->vehicles[1] = "no such car";
    frames(3);
    EXPECT_EQ(car(), nullptr);
    EXPECT_TRUE(menu()->activateCar);
    saidOnce("lists no template named \"no such car\"");
    saidOnce("the car template 'no such car' is missing");
    menu()->vehicles[1] = "car brute";
    frames(1);
    ASSERT_NE(car(), nullptr);
    EXPECT_EQ(car()->gameObject().name(), "Brute(Clone)");
    // A scene that brings its own car but does not name it.
    expectError("this scene's own car (newVehicle) is not set");
    ASSERT_TRUE(open("Free Mode"));
    menu()->newVehicle = nullptr;
    frames(3);
    EXPECT_EQ(car(), nullptr);
    EXPECT_TRUE(menu()->activateCar);
}

TEST_F(Menu, TheAssistAndStuntOptionsSetTheAirControlAndDriftAssist) {
    struct Case {
        bool assist, stunt;
        Vec3 flipPower, rotationCorrection;
    };
    const Case cases[] = {
        {false, false, {0, 0, 0}, {0, 0, 0}},
        {true, false, {0, 0, 0}, {5, 1, 10}},
        {true, true, {10, 10, -10}, {0, 0, 0}},
        {false, true, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.assist) + std::to_string(c.stunt));
        ASSERT_TRUE(open("Level 11", 3));
        engine.find("LevelManager")->setActive(false);  // the options alone: the trick level's controller turns them off
        menu()->assistToggle->setIsOn(c.assist);
        menu()->stuntToggle->setIsOn(c.stunt);
        frames(1);
        ASSERT_NE(car(), nullptr);
        GameObject& bound = car()->gameObject();
        auto* air = bound.getComponent<AirControl>();
        EXPECT_EQ(air->flipPower, c.flipPower);
        EXPECT_EQ(air->rotationCorrection, c.rotationCorrection);
        EXPECT_EQ(air->stopFlip, c.assist);
        EXPECT_EQ(bound.getComponent<DriftAssist>()->enabled(), c.assist);
        EXPECT_EQ(menu()->stuntText->gameObject().activeSelf(), c.stunt);
        EXPECT_EQ(menu()->scoreText->gameObject().activeSelf(), c.stunt);
    }
}

TEST_F(Menu, TheHudReadsTheBoundCar) {
    ASSERT_TRUE(open("Level 11", 0));
    frames(1);
    frames(1);  // the read-outs start on the frame after the spawn
    EXPECT_EQ(menu()->speedText->text(), "0 MPH");
    EXPECT_EQ(menu()->gearText->text(), "Gear: N");
    EXPECT_FLOAT_EQ(menu()->boostMeter->value(), 1.0f);  // a full reserve
    EXPECT_EQ(menu()->propertySetterText->text(), "");   // no steering modes on this car
    key("w", true);
    seconds(3);
    float mph = car()->speed() * 2.23694f;
    frames(1);
    EXPECT_NEAR(std::stof(menu()->speedText->text()), mph, 3.0f);
    // A read-out written by something else shows the car again on the next frame.
    menu()->speedText->setText("stale");
    menu()->gearText->setText("stale");
    frames(1);
    EXPECT_NEAR(std::stof(menu()->speedText->text()), car()->speed() * 2.23694f, 3.0f);
    EXPECT_EQ(menu()->gearText->text().rfind("Gear: ", 0), 0u);
    EXPECT_EQ(menu()->speedText->text(), game::hud::speedText(car()->speed()));
    EXPECT_EQ(menu()->gearText->text().rfind("Gear: ", 0), 0u);
    EXPECT_GE(std::stoi(menu()->gearText->text().substr(6)), 2);
    EXPECT_GT(menu()->rpmMeter->value(), 0.3f);
    key("w", false);
    key("s", true);
    seconds(5);  // stopped, then backing up on the brake
    EXPECT_EQ(menu()->gearText->text(), "Gear: R");

    // The continuously variable car shows its ratio; the four-by-four its steering mode and no
    // boost meter.
    ASSERT_TRUE(open("Level 11", 2));
    frames(2);
    EXPECT_EQ(menu()->gearText->text().rfind("Ratio: ", 0), 0u);
    EXPECT_EQ(menu()->gearText->text(), "Ratio: " + game::hud::formatFixed2(menu()->varTrans->currentRatio()));
    ASSERT_TRUE(open("Level 11", 1));
    menu()->boostMeter->setValue(0.25f);
    frames(2);
    EXPECT_FLOAT_EQ(menu()->boostMeter->value(), 0.25f);
    EXPECT_EQ(menu()->propertySetterText->text(), "Normal Steering");
    const char* modes[] = {"Skid Steering", "Crab Steering", "Normal Steering"};
    for (const char* mode : modes) {
        menu()->NextSteeringMode();
        frames(1);
        EXPECT_EQ(menu()->propertySetterText->text(), mode);
    }
}

TEST_F(Menu, TheHudsNumberFormats) {
    using namespace game::hud;
    struct N0 { double v; const char* text; };
    const N0 n0[] = {{0, "0"},       {4.5, "4"},           {5.5, "6"},       {999.4, "999"},
                     {1234.5, "1,234"}, {1235.5, "1,236"}, {1000000, "1,000,000"}, {-1234.4, "-1,234"}};
    for (auto& c : n0) EXPECT_EQ(formatN0(c.v), c.text) << c.v;
    EXPECT_EQ(formatFixed2(0.125), "0.12");
    EXPECT_EQ(formatFixed2(0.375), "0.38");
    EXPECT_EQ(formatFixed2(3.4), "3.40");
    EXPECT_EQ(formatFixed2(-0.001), "0.00");
    EXPECT_EQ(speedText(0), "0 MPH");
    EXPECT_EQ(speedText(30), "67 MPH");
    const char* gears[] = {"R", "N", "1", "2", "6"};
    const int gearIndex[] = {0, 1, 2, 3, 7};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gearLabel(gearIndex[i]), gears[i]);
}

TEST_F(Menu, TheScoreTextTakesTheColourOfTheDriftBandAtOnce) {
    ASSERT_TRUE(open("Level 11", 0));
    engine.find("LevelManager")->setActive(false);  // the options alone: the trick level's controller turns them off
    menu()->stuntToggle->setIsOn(true);
    frames(1);
    game::StuntDetect* d = stunter();
    ASSERT_NE(d, nullptr);
    d->setEnabled(false);  // holds the distance the test sets
    struct Case { float metres; Color colour; };
    const Color yellow{254 / 255.0f, 251 / 255.0f, 0, 1}, green{101 / 255.0f, 241 / 255.0f, 0, 1}, red{1, 0, 0, 1};
    const Case cases[] = {{0, yellow}, {200, yellow}, {200.1f, green}, {500, green}, {500.5f, red}};
    for (const Case& c : cases) {
        d->driftDist = c.metres;
        frames(1);
        EXPECT_EQ(menu()->scoreText->color, c.colour) << c.metres;
    }
    // A negative distance (never made by the detector) leaves the colour; so does a crash.
    d->driftDist = -1;
    frames(1);
    EXPECT_EQ(menu()->scoreText->color, red);
    d->driftDist = 10;
    car()->crashing = true;
    frames(1);
    EXPECT_EQ(menu()->scoreText->color, red);
}

TEST_F(Menu, TheDriftTextShowsTheDistanceTwoSecondsOnAndGoesWhenItDropsBelowFive) {
    ASSERT_TRUE(open("Level 11", 0));
    engine.find("LevelManager")->setActive(false);  // the options alone: the trick level's controller turns them off
    menu()->stuntToggle->setIsOn(true);
    frames(1);
    game::StuntDetect* d = stunter();
    d->setEnabled(false);
    d->driftDist = 1234.5f;
    seconds(1.9);
    EXPECT_EQ(menu()->scoreText->text(), "");
    seconds(0.2);
    EXPECT_EQ(menu()->scoreText->text(), "DRIFT + 1,234");
    d->driftDist = 1500.4f;  // read when the routine resumes, not when it started
    frames(1);
    EXPECT_EQ(menu()->scoreText->text(), "DRIFT + 1,500");
    d->driftDist = 4;  // a drift of 4 m: the clearing routine takes it away
    frames(1);
    EXPECT_EQ(menu()->scoreText->text(), "");
    // Paused, the routines wait.
    d->driftDist = 300;
    Time::setTimeScale(0);
    seconds(3);
    EXPECT_EQ(menu()->scoreText->text(), "");
    Time::setTimeScale(1);
    seconds(2.1);
    EXPECT_EQ(menu()->scoreText->text(), "DRIFT + 300");
}

TEST_F(Menu, ACollisionShowsDriftCancelledForTwoThirdsOfASecond) {
    ASSERT_TRUE(open("Level 11", 0));
    engine.find("LevelManager")->setActive(false);  // the options alone: the trick level's controller turns them off
    menu()->stuntToggle->setIsOn(true);
    frames(1);
    seconds(1);
    GameObject* box = engine.find("Container 1");
    ASSERT_NE(box, nullptr);
    PhysicsWorld::current().reportCollision(*car()->gameObject().getComponent<Collider>(), *box->getComponent<Collider>(),
                                            car()->transform().position(), {0, 0, 1});
    frames(1);
    EXPECT_EQ(menu()->stuntText->text(), "Drift Cancelled");
    frames(2);
    EXPECT_EQ(stunter()->stuntString, "");  // one physics step only
    seconds(0.55);
    EXPECT_EQ(menu()->stuntText->text(), "Drift Cancelled");
    seconds(0.1);
    EXPECT_EQ(menu()->stuntText->text(), "");
}

TEST_F(Menu, TheDriftTextRoutinesOfALongDriveAreFreedAsTheyFinish) {
    ASSERT_TRUE(open("Free Mode", 0));
    frames(1);
    ASSERT_NE(stunter(), nullptr);
    ASSERT_TRUE(menu()->stuntMode);
    seconds(60);
    int afterAMinute = menu()->pendingDriftTexts();
    seconds(9 * 60);
    int afterTenMinutes = menu()->pendingDriftTexts();
    // Two start every frame and each waits two seconds: about 2 x 120 alive, however long the drive.
    EXPECT_GE(afterAMinute, 2 * 119);
    EXPECT_LE(afterAMinute, 2 * 122);
    EXPECT_EQ(afterTenMinutes, afterAMinute);
    std::printf("drift-text routines waiting after 1 and 10 minutes: %d, %d\n", afterAMinute, afterTenMinutes);
}

TEST_F(Menu, OneChaseVehicleASecondAtMost) {
    ASSERT_TRUE(open("Level 11", 0));
    frames(1);
    menu()->SpawnChaseVehicle();
    menu()->SpawnChaseVehicleDamage();
    EXPECT_EQ(countNamed("Chase Car(Clone)"), 1);
    seconds(0.5);
    menu()->SpawnChaseVehicle();
    EXPECT_EQ(countNamed("Chase Car(Clone)"), 1);
    seconds(0.55);
    menu()->SpawnChaseVehicleDamage();
    EXPECT_EQ(countNamed("Chase Car(Clone)"), 2);
    auto* chaser = engine.find("Chase Car(Clone)")->getComponent<ChaseDriver>();
    EXPECT_EQ(chaser->target.get(), &car()->gameObject());
    // It looks like none of the garage's cars: its own body, dark, with a light bar.
    auto* look = chaser->gameObject().getComponent<CarBodyMesh>();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->lightBar);
    EXPECT_NE(look->style, car()->gameObject().getComponent<CarBodyMesh>()->style);
    // The chaser is heard, quieter than the player's car and only nearby.
    auto* audio = chaser->gameObject().getComponent<VehicleAudio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_LT(audio->loudness, 1);
    EXPECT_GT(audio->hearingDistance, 0);
    ASSERT_TRUE(audio->engine);
    EXPECT_EQ(audio->engine->transform().parent(), &chaser->transform());
    // Paused, the cooldown waits too.
    Time::setTimeScale(0);
    seconds(2);
    menu()->SpawnChaseVehicle();
    EXPECT_EQ(countNamed("Chase Car(Clone)"), 2);
}

TEST_F(Menu, TheRateUsPanelOpensAtLevelStartUnlessThePlayerHasRated) {
    for (int rated : {0, 1}) {
        ASSERT_TRUE(open("Level 11"));
        Prefs::setInt("rate", rated);
        frames(1);
        ASSERT_NE(game::RateUs::_instance.get(), nullptr);
        EXPECT_EQ(game::RateUs::_instance->rateUsPanel->activeSelf(), rated != 1) << rated;
    }
}

TEST_F(Menu, EveryLevelSceneSpawnsAndBindsTheChosenCar) {
    std::vector<std::string> scenes{"Drift Mode", "Free Mode", "Free Mode Night"};
    for (int level = 1; level <= 21; ++level) scenes.push_back("Level " + std::to_string(level));
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(open(scene, 3));
        EXPECT_EQ(engine.findObjectsOfType<VehicleMenu>().size(), 1u);
        bool ownCar = scene.rfind("Free Mode", 0) == 0;
        EXPECT_EQ(engine.find("CarSpawnPoint") != nullptr, !ownCar);
        frames(1);
        ASSERT_NE(car(), nullptr);
        EXPECT_EQ(car()->gameObject().name(), ownCar ? "Player Car" : "Sidewinder(Clone)");
        EXPECT_EQ(menu()->cam->target.get(), &car()->gameObject());
        EXPECT_NE(menu()->stunter.get(), nullptr);
        EXPECT_EQ(engine.findGameObjectsWithTag("Car").size(), 1u);
        // The controls: one panel, its pause panel hidden.
        auto panels = engine.findObjectsOfType<game::MobileInput>(true);
        ASSERT_EQ(panels.size(), 1u);
        EXPECT_EQ(panels[0]->gameObject().tag(), "Canves");
        ASSERT_TRUE(panels[0]->pausePanel);
        EXPECT_NE(panels[0]->pausePanel->getComponent<game::PausePanel>(), nullptr);
        EXPECT_FALSE(panels[0]->pausePanel->activeInHierarchy());
        EXPECT_EQ(engine.findObjectsOfType<game::PausePanel>(true).size(), 1u);
        // A countdown in the trick levels (11 to 20) and the drift scene only.
        auto timers = engine.findObjectsOfType<game::GameTimerScript>(true);
        int level = scene.rfind("Level ", 0) == 0 ? std::stoi(scene.substr(6)) : 0;
        bool counted = level >= 11;
        ASSERT_EQ(timers.size(), counted ? 1u : 0u);
        seconds(1);
        EXPECT_EQ(car()->groundedWheels(), 4);  // standing on the level's ground
        EXPECT_EQ(menu()->speedText->text(), "0 MPH");
        if (counted) {
            EXPECT_GT(timers[0]->gameTimer, 58.0f);
            EXPECT_FALSE(timers[0]->isGameOver);
        }
        // The car (started by now) on the touch path from the panel, and the keys drive it.
        EXPECT_EQ(car()->gameObject().getComponent<game::MobileInputGet>()->setter.get(), panels[0]);
        EXPECT_FALSE(car()->gameObject().getComponent<DesktopInput>()->enabled());
        key("w", true);
        seconds(1);
        key("w", false);
        EXPECT_GT(car()->speed(), 3.0f);
    }
}
