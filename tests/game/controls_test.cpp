// The on-screen, tilt, keyboard and gamepad controls of the player's car, in scenes built in code
// around the reference car.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/image.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "engine/vehicle/reference_car.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_damage.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/pause_panel.hpp"
#include "game/vehicles/button_highlighter.hpp"
#include "game/vehicles/car_settings.hpp"
#include "game/vehicles/desktop_controls.hpp"
#include "game/vehicles/mobile_input.hpp"
#include "game/vehicles/mobile_input_get.hpp"
#include "game_fixture.hpp"
#include "message_probe.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// Feeds the panel, keys, pad and tilt of a reference car and checks what arrives at its vehicle
// controller. Values set on the panel or through Input travel on as frames run, which is why
// checks of the car's pedals follow step(); LR_Control steers the car at once. The control scheme
// lives in the stored GameMode entry, which the panel reads when it starts and writes on a switch.
// Input and Screen hold static state that outlasts a test, so the fixture resets both before and
// after.
struct Controls : ::testing::Test, GameFixture {
    MobileInput* panel = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GameObject* pausePanel = nullptr;

    Controls() {
        Input::reset();
        Screen::reset();
        PhysicsWorld::ensure(engine);
        auto car = makeReferenceCar("Player Car");
        car->setTag("Car");
        car->addComponent<MobileInputGet>();
        car->addComponent<CarSettings>();
        // The template takes the car over here, so whatever an instance should carry has to be
        // added above.
        engine.addTemplate("Player Car", std::move(car));
        GameObject* ground = engine.createObject("Plane");
        // Centred at -0.5 and 1 high, the slab has its top face at y = 0; cars spawned at the
        // default 0.8 settle onto it.
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({400, 1, 400});
    }
    ~Controls() override {
        Input::reset();
        Screen::reset();
    }

    // The control panel as the level's canvas carries it, with a hidden pause panel.
    MobileInput* makePanel(bool withKeys = false) {
        GameObject* canvas = engine.createObject("Controls");
        canvas->setTag("Canves");
        left = child("Left", canvas);
        right = child("Right", canvas);
        pausePanel = engine.createObject("Pause Panel");
        pausePanel->setActive(false);  // hidden as laid out: it wakes when first shown
        pausePanel->addComponent<PausePanel>();
        // The buttons and the pause panel are assigned after the component is added, and its start
        // work runs in the next frame. Callers can therefore still change fields such as screenRot
        // before their first step(), and must step before they expect the stored scheme to be
        // applied.
        panel = canvas->addComponent<MobileInput>();
        panel->leftButton = left;
        panel->rightButton = right;
        panel->pausePanel = pausePanel;
        if (withKeys) canvas->addComponent<DesktopControls>();
        return panel;
    }
    VehicleController* spawnCar(Vec3 pos = {0, 0.8f, 0}, Quat rot = {}) {
        GameObject* c = engine.instantiate(*engine.loadTemplate("Player Car"), pos, rot);
        return c->getComponent<VehicleController>();
    }
    // Two rival input components sit on one car: this one takes its values from the panel or the
    // tilt, the other from the keys directly. CarSettings switches between them. DesktopInput is
    // not added in the constructor, as it comes with the reference car.
    static MobileInputGet* reader(VehicleController* car) { return car->gameObject().getComponent<MobileInputGet>(); }
    static DesktopInput* desktop(VehicleController* car) { return car->gameObject().getComponent<DesktopInput>(); }
    void step() { engine.step(0.02); }  // one frame, one physics step
    GameObject* child(const std::string& name, GameObject* parent) {
        return engine.activeScene().createObject(name, parent);
    }
};

TEST_F(Controls, PedalAndSteerValuesAreClampedToTheirRanges) {
    makePanel();
    // Through the registry, by the names the buttons' bindings use.
    const TypeInfo* type = registry().find("MobileInput");
    // Pedals are held to 0..1 and steering to -1..1: SetAccel(1.7) stores 1, SetBrake(-0.2) stores
    // 0 and SetSteer(-2.5) stores -1, while values inside the range pass unchanged.
    struct Case {
        const char* op;
        const char* field;
        float in, stored;
    } cases[] = {
        {"SetAccel", "accel", 1.7f, 1},   {"SetAccel", "accel", 0.4f, 0.4f}, {"SetBrake", "brake", -0.2f, 0},
        {"SetBrake", "brake", 1, 1},      {"SetEbrake", "ebrake", 3, 1},     {"SetEbrake", "ebrake", -1, 0},
        {"SetSteer", "steer", -2.5f, -1}, {"SetSteer", "steer", 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(type->action(c.op)->call(panel, Value(c.in))) << c.op;
        // Lies outside each range, so a number that was never filled in cannot pass for a stored
        // one.
        double stored = -99;
        ASSERT_TRUE(type->field(c.field)->get(panel).toNumber(stored));
        EXPECT_FLOAT_EQ(static_cast<float>(stored), c.stored) << c.op << "(" << c.in << ")";
    }
}

TEST_F(Controls, BoostPressesTheAcceleratorAndReleasingItLetsGoEvenWithTheAcceleratorHeld) {
    makePanel();
    VehicleController* car = spawnCar();
    step();
    panel->SetBoost(true);
    EXPECT_FLOAT_EQ(panel->accel, 1);
    step();
    EXPECT_TRUE(car->boostButton());
    EXPECT_FLOAT_EQ(car->accelInput(), 1);
    panel->SetAccel(1);  // the accelerator button is held as well
    // Releasing boost sets accel to 0 whatever set it before. The panel does not remember that the
    // accelerator button is down, so the throttle stays at 0 until something calls SetAccel again.
    panel->SetBoost(false);
    EXPECT_FLOAT_EQ(panel->accel, 0);
    EXPECT_FALSE(panel->boost);
    step();
    EXPECT_FALSE(car->boostButton());
    EXPECT_FLOAT_EQ(car->accelInput(), 0);
}

TEST_F(Controls, TheStoredSchemeIsAppliedAtStartAndWrittenBack) {
    struct Case {
        const char* stored;  // nullptr: never written
        bool tilt, buttonsShown;
        const char* after;
    } cases[] = {{nullptr, false, true, "Button"},
                 {"Tilt", true, false, "Tilt"},
                 {"Button", false, true, "Button"},
                 {"Sideways", false, true, "Sideways"}};  // unknown: nothing changes
    for (const Case& c : cases) {
        // Wipes what the previous case wrote back; without it the nullptr case would find a stored
        // scheme.
        engine.prefs().deleteAll();
        if (c.stored) Prefs::setString(keys::GameMode, c.stored);
        makePanel();
        step();
        EXPECT_EQ(panel->_Accelerometer, c.tilt) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(left->activeSelf(), c.buttonsShown);
        EXPECT_EQ(right->activeSelf(), c.buttonsShown);
        EXPECT_TRUE(panel->check);
        // The "?" default tells a missing entry from a stored one, so the first case proves that
        // "Button" really was written.
        EXPECT_EQ(Prefs::getString(keys::GameMode, "?"), c.after);
        destroy(&panel->gameObject());
        destroy(pausePanel);
        // Gives the engine a frame to carry out both removals, so the next case starts with its
        // own panel alone.
        step();
    }
}

struct OrientationCase {
    ScreenOrientation screenRot;
    bool portrait, upsideDown, landscapeLeft, landscapeRight;
};

class Orientation : public Controls, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(Orientation, TheLevelsOrientationDecidesTheAllowedRotations) {
    const OrientationCase& c = GetParam();
    // Set before the first step, because the panel applies it when it starts.
    makePanel()->screenRot = c.screenRot;
    step();
    EXPECT_EQ(Screen::orientation(), c.screenRot);
    EXPECT_EQ(Screen::autorotate(ScreenOrientation::Portrait), c.portrait);
    EXPECT_EQ(Screen::autorotate(ScreenOrientation::PortraitUpsideDown), c.upsideDown);
    EXPECT_EQ(Screen::autorotate(ScreenOrientation::LandscapeLeft), c.landscapeLeft);
    EXPECT_EQ(Screen::autorotate(ScreenOrientation::LandscapeRight), c.landscapeRight);
}

// The rows are not symmetrical: LandscapeLeft allows both landscape sides while LandscapeRight
// allows only itself, as does each portrait setting. AutoRotation allows all four.
INSTANTIATE_TEST_SUITE_P(Table, Orientation,
                         ::testing::Values(OrientationCase{ScreenOrientation::Portrait, true, false, false, false},
                                           OrientationCase{ScreenOrientation::PortraitUpsideDown, false, true, false, false},
                                           OrientationCase{ScreenOrientation::LandscapeLeft, false, false, true, true},
                                           OrientationCase{ScreenOrientation::LandscapeRight, false, false, false, true},
                                           OrientationCase{ScreenOrientation::AutoRotation, true, true, true, true}));

TEST_F(Controls, TiltSteersByTheHeldTiltPlusTenTimesItsChange) {
    Prefs::setString(keys::GameMode, "Tilt");
    makePanel();
    step();
    VehicleController* car = spawnCar();
    // The change is measured from a level device: 0.3 + 10 x 0.3 = 3.3, beyond the limit of 1.
    // Pitch takes z with its sign turned, so 0.1 here gives -0.1.
    Input::setAcceleration({0.3f, -0.9f, 0.1f});
    step();
    EXPECT_TRUE(reader(car)->useAccelerometer);
    EXPECT_FLOAT_EQ(car->steerInput(), 1);  // from rest to 0.3 at once: 3.3, clamped
    step();
    EXPECT_NEAR(car->steerInput(), 0.3f, 1e-5f);  // held still
    EXPECT_NEAR(car->yawInput(), 0.3f, 1e-5f);
    EXPECT_NEAR(car->pitchInput(), -0.1f, 1e-5f);
    Input::setAcceleration({0.35f, -0.9f, -0.2f});
    step();
    EXPECT_NEAR(car->steerInput(), 0.85f, 1e-4f);  // 0.35 + 10 x 0.05
    EXPECT_NEAR(car->pitchInput(), 0.2f, 1e-5f);
    // The tilt stays as it was, so the change term is 0 and the factors show alone. steerFactor
    // scales steering, 0.35 x 2 = 0.7; flipFactor scales yaw and pitch, 0.35 x 0.5 = 0.175 and 0.2
    // x 0.5 = 0.1.
    reader(car)->steerFactor = 2;
    reader(car)->flipFactor = 0.5f;
    step();
    EXPECT_NEAR(car->steerInput(), 0.7f, 1e-4f);
    EXPECT_NEAR(car->yawInput(), 0.175f, 1e-5f);
    EXPECT_NEAR(car->pitchInput(), 0.1f, 1e-5f);
}

TEST_F(Controls, InTheButtonSchemeOnlyTheSteeringButtonsSteer) {
    makePanel();
    step();
    VehicleController* car = spawnCar();
    step();
    EXPECT_FALSE(reader(car)->useAccelerometer);
    panel->LR_Control(-1);
    // A strong tilt that has to be ignored, as the reader is not using the accelerometer in this
    // scheme.
    Input::setAcceleration({0.6f, -0.8f, 0});
    panel->SetAccel(0.5f);
    panel->SetEbrake(1);
    step();
    EXPECT_FLOAT_EQ(car->steerInput(), -1);
    EXPECT_FLOAT_EQ(car->accelInput(), 0.5f);
    EXPECT_FLOAT_EQ(car->ebrakeInput(), 1);
    // No step follows: LR_Control limits 7 to 1 and writes it to the car within the call.
    panel->LR_Control(7);
    EXPECT_FLOAT_EQ(car->steerInput(), 1);
}

TEST_F(Controls, SwitchingToTiltDuringPlayReachesTheCarAndTheNextOne) {
    makePanel();
    step();
    VehicleController* first = spawnCar();
    step();
    panel->PausePanelControl("Tilt");
    EXPECT_TRUE(panel->_Accelerometer);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf());
    EXPECT_TRUE(reader(first)->useAccelerometer);
    EXPECT_EQ(Prefs::getString(keys::GameMode), "Tilt");
    // A replacement car takes the scheme when it starts.
    destroy(&first->gameObject());
    step();
    VehicleController* second = spawnCar();
    Input::setAcceleration({-0.4f, -0.9f, 0});
    step();
    // The first step still sees the jump from level, -0.4 + 10 x -0.4 = -4.4, limited to -1. Only
    // the second, with the device held still, gives the plain -0.4.
    step();
    EXPECT_TRUE(reader(second)->useAccelerometer);
    EXPECT_NEAR(second->steerInput(), -0.4f, 1e-5f);
    panel->PausePanelControl("Button");
    EXPECT_FALSE(reader(second)->useAccelerometer);
    EXPECT_TRUE(left->activeSelf());
    EXPECT_EQ(Prefs::getString(keys::GameMode), "Button");
}

// PausePanelControl works in a fixed order: the flag and the buttons, then the car look-up, then
// the store. With no car it ends at the look-up, so the stored entry keeps the "Button" that the
// panel wrote at start.
TEST_F(Controls, WithoutACarTheSchemeSwitchStopsBeforeStoringIt) {
    makePanel();
    step();
    panel->PausePanelControl("Tilt");
    EXPECT_TRUE(panel->_Accelerometer);  // done before the look-up
    EXPECT_FALSE(left->activeSelf());
    EXPECT_EQ(Prefs::getString(keys::GameMode), "Button");
    panel->LR_Control(1);  // nothing to steer: no crash
}

TEST_F(Controls, SteeringFollowsAReplacementCarOnceTheFirstIsGone) {
    makePanel();
    step();
    VehicleController* first = spawnCar();
    step();
    panel->LR_Control(0.5f);
    EXPECT_FLOAT_EQ(first->steerInput(), 0.5f);
    destroy(&first->gameObject());
    step();
    VehicleController* second = spawnCar({5, 0.8f, 0});
    step();
    panel->LR_Control(-0.75f);
    EXPECT_FLOAT_EQ(second->steerInput(), -0.75f);
    // The panel holds on to the car it found and searches again once that car is destroyed.
    // Anything that keeps a car across frames here has to allow for such a replacement.
    EXPECT_EQ(panel->car.get(), &second->gameObject());
}

TEST_F(Controls, EachCarHasOneInputPath) {
    makePanel(true);
    step();
    VehicleController* car = spawnCar();
    step();
    // Touch path: the car's desktop input is off, the keys reach it through the panel.
    EXPECT_TRUE(reader(car)->enabled());
    EXPECT_FALSE(desktop(car)->enabled());
    Input::setKeyHeld("w", true);
    Input::setKeyHeld("d", true);
    step();
    // A second step because the value passes through two stages: the key sets the panel's accel,
    // and the car's reader copies that on, possibly not before the next frame.
    step();
    EXPECT_FLOAT_EQ(panel->accel, 1);
    EXPECT_FLOAT_EQ(car->accelInput(), 1);
    EXPECT_FLOAT_EQ(car->steerInput(), 1);
    Input::setKeyHeld("d", false);
    step();
    EXPECT_FLOAT_EQ(car->steerInput(), 0);
    // Desktop path: the panel neither pedals nor steers this car any more.
    car->gameObject().getComponent<CarSettings>()->EditorControls();
    EXPECT_FALSE(reader(car)->enabled());
    EXPECT_TRUE(desktop(car)->enabled());
    Input::setKeyHeld("w", false);
    Input::setKeyHeld("s", true);
    // The panel accepts the value, but its reader on the car is disabled. The car must show only
    // what the held "s" gives: no throttle and full brake.
    panel->SetAccel(1);
    step();
    EXPECT_FLOAT_EQ(car->accelInput(), 0);
    EXPECT_FLOAT_EQ(car->brakeInput(), 1);
    panel->LR_Control(-1);
    EXPECT_FLOAT_EQ(car->steerInput(), 0);
    // And back.
    car->gameObject().getComponent<CarSettings>()->Car_Settings();
    Input::setKeyHeld("s", false);
    step();
    panel->LR_Control(-1);
    step();
    EXPECT_FLOAT_EQ(car->steerInput(), -1);
    EXPECT_FLOAT_EQ(car->brakeInput(), 0);
}

TEST_F(Controls, KeysAndPadPressTheSameOperationsAsTheButtons) {
    makePanel(true);
    step();
    VehicleController* car = spawnCar();
    step();
    Input::setAxis("Vertical", -0.6f);    // left trigger
    Input::setAxis("Horizontal", 0.25f);  // stick a little right
    Input::setKeyHeld("space", true);
    step();
    step();
    // One axis serves both pedals. Its negative half becomes the brake with the sign dropped, so
    // -0.6 gives 0.6.
    EXPECT_FLOAT_EQ(panel->brake, 0.6f);
    EXPECT_FLOAT_EQ(panel->ebrake, 1);
    EXPECT_FLOAT_EQ(car->steerInput(), 0.25f);
    Input::setAxis("Vertical", 0);
    Input::setAxis("Horizontal", 0);
    Input::setKeyHeld("space", false);
    // Boost with the accelerator key held: letting go of boost keeps the key's throttle.
    Input::setKeyHeld("w", true);
    Input::setKeyHeld("left shift", true);
    step();
    EXPECT_TRUE(panel->boost);
    Input::setKeyHeld("left shift", false);
    step();
    EXPECT_FALSE(panel->boost);
    // SetBoost(false) alone would leave 0 here; the held key puts its 1 back before the step is
    // over.
    EXPECT_FLOAT_EQ(panel->accel, 1);
    panel->SetAccel(0);  // the on-screen accelerator let go: the held key still wins
    step();
    EXPECT_FLOAT_EQ(panel->accel, 1);
    // Letting go of the key writes 0 once and then leaves accel alone. Were it to write 0 each
    // frame, the 0.7 set below would be lost on the next step.
    Input::setKeyHeld("w", false);
    step();
    EXPECT_FLOAT_EQ(panel->accel, 0);
    panel->SetAccel(0.7f);  // with no key held the buttons own the value
    step();
    EXPECT_FLOAT_EQ(panel->accel, 0.7f);
    // Escape pauses and resumes; a finished level's frozen time is left alone.
    Input::pressKey("escape");
    step();
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(pausePanel->activeSelf());
    Input::pressKey("p");
    // The time scale is 0 at this point, yet the frame must still read the keys, or a paused game
    // could not be resumed from the keyboard.
    step();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(pausePanel->activeSelf());
    Time::setTimeScale(0);
    Input::pressKey("escape");
    step();
    EXPECT_FALSE(pausePanel->activeSelf());
}

TEST_F(Controls, TiltKeysTiltTheEmulatedDeviceInsteadOfSteering) {
    Prefs::setString(keys::GameMode, "Tilt");
    makePanel(true);
    step();
    VehicleController* car = spawnCar();
    step();
    Input::setAccelerationEmulated(true);
    Input::setKeyHeld("a", true);
    // Twenty steps make 0.4 s, enough for the emulated tilt to reach -0.5 and stay there. Once it
    // rests, the change term is 0 and steering equals the tilt; sooner it would be off by ten
    // times the last change.
    for (int i = 0; i < 20; ++i) step();
    EXPECT_NEAR(Input::acceleration().x, -0.5f, 1e-5f);
    EXPECT_NEAR(car->steerInput(), -0.5f, 1e-4f);  // the tilt's, not a button's -1
}

TEST_F(Controls, RepairPutsACarOnItsRoofBackOnItsWheels) {
    AdProbe::install(engine);
    makePanel();
    step();
    // The 180 degree roll turns the car upside down and the 30 degree yaw gives it a heading that
    // the repair could lose, which a car facing straight along z would not reveal.
    VehicleController* car = spawnCar({0, 2, 0}, Quat::euler(0, 30, 180));
    for (int i = 0; i < 150; ++i) step();  // falls and comes to rest on its roof
    Transform& t = car->transform();
    // Both conditions are fatal: a car that landed on its side or still slides would make the
    // position checks below meaningless.
    ASSERT_LT(dot(t.up(), Vec3{0, 1, 0}), -0.9f);
    ASSERT_LT(car->speed(), 0.2f);
    // t refers to the live transform, so position and heading are copied before the repair changes
    // them.
    Vec3 before = t.position();
    Vec3 forward = t.forward();
    // Gives the repair a dent to remove; without it the damaged() check would hold even if nothing
    // were repaired.
    car->gameObject().getComponent<VehicleDamage>()->dent(before, {0, -1, 0}, 0.2f);
    AdProbe::messages.clear();
    panel->RepairCar();
    EXPECT_FALSE(car->gameObject().getComponent<VehicleDamage>()->damaged());
    step();
    EXPECT_GT(dot(t.up(), Vec3{0, 1, 0}), 0.999f);
    // The repair lifts the car by 1 so that it turns over clear of the ground. The tolerance
    // covers the short fall in the single step since then.
    EXPECT_NEAR(t.position().y, before.y + 1, 0.05f);
    EXPECT_NEAR(t.position().x, before.x, 0.05f);
    EXPECT_NEAR(t.position().z, before.z, 0.05f);
    // The heading (the forward direction across the ground) is kept.
    Vec3 flatBefore = Vec3{forward.x, 0, forward.z}.normalized();
    Vec3 flatAfter = Vec3{t.forward().x, 0, t.forward().z}.normalized();
    EXPECT_GT(dot(flatBefore, flatAfter), 0.999f);
    auto* body = car->gameObject().getComponent<Rigidbody>();
    EXPECT_LT(body->velocity().length(), 0.3f);  // at rest (one step of gravity at most)
    EXPECT_EQ(AdProbe::messages, (std::vector<std::string>{"ShowAdsMainMenu", "CacheInterstitialNew"}));
    // Without a car the look-up ends the repair: no second advert message.
    destroy(&car->gameObject());
    step();
    AdProbe::messages.clear();
    panel->RepairCar();
    EXPECT_EQ(AdProbe::messages, (std::vector<std::string>{"ShowAdsMainMenu"}));
}

TEST_F(Controls, PauseStopsTimeAndShowsThePanelAfterItsAdverts) {
    AdProbe::install(engine);
    makePanel();
    step();
    // Pause() sends the first two messages itself. The third comes from the panel waking up, which
    // happens here because makePanel() hid it before adding its component.
    panel->Pause();
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(pausePanel->activeSelf());
    // The panel caches an interstitial when it is first shown.
    EXPECT_EQ(AdProbe::messages,
              (std::vector<std::string>{"ShowAdsMainMenu", "CacheInterstitialNew", "CacheInterstitialNew"}));
    AdProbe::messages.clear();
    panel->ShowVideoAds();
    EXPECT_EQ(AdProbe::messages, (std::vector<std::string>{"ShowVideoAdsAchievement"}));
}

TEST_F(Controls, TheActiveSchemesButtonIsMarkedRed) {
    const Color red{1, 0, 0, 1}, white{1, 1, 1, 1}, grey{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* mode;
        Color arrow, tilt;
    } cases[] = {{"Tilt", white, red}, {"Button", red, white}, {"", grey, grey}, {"Sideways", grey, grey}};
    for (const Case& c : cases) {
        Prefs::setString(keys::GameMode, c.mode);
        GameObject* box = engine.createObject("Scheme");
        // Kept inactive until both button references are set, because the highlighter does its
        // colouring on activation. On an active box it would run before it knew its buttons. The
        // checks need no step for the same reason.
        box->setActive(false);
        auto* arrow = child("Arrow", box)->addComponent<ui::Image>();
        auto* tilt = child("Tilt", box)->addComponent<ui::Image>();
        // Grey is neither of the two colours the highlighter uses, so an unknown scheme that
        // leaves the buttons alone can be told from one that paints them white.
        arrow->color = tilt->color = grey;
        auto* h = box->addComponent<buttonHighlighter>();
        h->arrowButton = &arrow->gameObject();
        h->tiltButton = &tilt->gameObject();
        box->setActive(true);
        EXPECT_EQ(arrow->color, c.arrow) << c.mode;
        EXPECT_EQ(tilt->color, c.tilt) << c.mode;
        destroy(box);
        step();
    }
}

}  // namespace

TEST_F(Controls, ReboundKeysDriveTheCarOnBothPaths) {
    // Bindings are static and would carry over into later tests. A destructor puts them back even
    // when a fatal assertion or an exception leaves the test early.
    struct Restore {
        ~Restore() { DesktopInput::resetBindings(); }
    } restore;
    DesktopInput::setBinding(DriveAction::Accelerate, {"i", "pad rightshoulder"});
    makePanel(true);
    step();
    VehicleController* car = spawnCar();
    step();
    // Both halves of the new binding drive the car. "up" goes on working although it is not part
    // of the binding, while "w" drops out because setBinding replaces the previous keys.
    struct Case {
        const char* key;
        float accel;
    } cases[] = {{"i", 1}, {"pad rightshoulder", 1}, {"up", 1}, {"w", 0}};
    // Holds the key for two steps, checks the pedal, lets go and checks it is released.
    auto press = [&](const Case& c) {
        Input::setKeyHeld(c.key, true);
        step();
        step();
        EXPECT_FLOAT_EQ(car->accelInput(), c.accel);
        Input::setKeyHeld(c.key, false);
        step();
        // Two steps again for the release, as the 0 has to travel from key to panel to car on the
        // touch path.
        step();
        EXPECT_FLOAT_EQ(car->accelInput(), 0);
    };
    for (bool touch : {true, false}) {
        if (touch) car->gameObject().getComponent<CarSettings>()->Car_Settings();
        else car->gameObject().getComponent<CarSettings>()->EditorControls();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + (touch ? " on the panel" : " on the desktop input"));
            press(c);
        }
    }
    // Rebound during play, after the keys have been read: the new key drives, the old one not.
    car->gameObject().getComponent<CarSettings>()->Car_Settings();
    // Replaces the whole pair, not just its first half, so "i" must stop working although it drove
    // the car a moment ago.
    DesktopInput::setBinding(DriveAction::Accelerate, {"o", ""});
    for (const Case& c : {Case{"o", 1}, Case{"i", 0}}) {
        SCOPED_TRACE(std::string(c.key) + " after rebinding");
        press(c);
    }
}
