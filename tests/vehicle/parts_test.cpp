// The parts around the car: chase camera, desktop input, chase driver, stunt settings, and the
// registry (fields by name, copies that keep their tuning).
#include <gtest/gtest.h>

#include <map>

#include "engine/core/registry.hpp"
#include "engine/vehicle/camera_rig.hpp"
#include "engine/vehicle/chase_driver.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "engine/vehicle/stunt_settings.hpp"
#include "vehicle_support.hpp"

using namespace eng;
using namespace vehicletest;

namespace {
// Each test gets a fresh fixture, but the type registry and the class-level stunt values are
// shared by the whole process, so tests that touch those have to guard or restore them.
struct Parts : ::testing::Test, DrivingFixture {};
}  // namespace

TEST_F(Parts, CameraRigFollowsBehindAndAboveSmoothly) {
    ground();
    VehicleController* v = car({0, 1, 0}, 90);  // facing +x
    GameObject* camObj = engine.createObject("Camera");
    auto* cam = camObj->addComponent<CameraRig>();
    cam->target = &v->gameObject();
    cam->distance = 6;
    cam->height = 2;
    // Target, distance and height have to be set first: initialize() places the camera at once,
    // and the checks below run without any driving in between.
    cam->initialize();
    Vec3 car0 = v->transform().position();
    EXPECT_NEAR(camObj->transform().position().x, car0.x - 6, 1e-3f);
    EXPECT_NEAR(camObj->transform().position().y, car0.y + 2, 1e-3f);
    // From 2 up and 6 behind, the line to the car's origin drops about 18 degrees, a dot product
    // of about 0.95, so 0.9 leaves a little room.
    EXPECT_GT(dot(camObj->transform().forward(), Vec3::right()), 0.9f);  // looking at the car
    // It trails the car smoothly rather than jumping with it.
    v->setAccelInput(1);
    drive(3.0f);
    Vec3 c = v->transform().position();
    float gap = distance(camObj->transform().position(), c);
    // At rest the gap is sqrt(6*6 + 2*2), about 6.3. Under acceleration the camera may lag further
    // back, but it must not lose the car.
    EXPECT_GT(gap, 6.0f);
    EXPECT_LT(gap, 15.0f);
    EXPECT_LT(camObj->transform().position().x, c.x);
    // Stay-flat ignores the car's pitch; otherwise the camera tilts with it.
    v->transform().setRotation(Quat::euler(30, 90, 0));  // nose down: a following camera rises
    cam->stayFlat = true;
    cam->initialize();
    EXPECT_NEAR(camObj->transform().position().y, v->transform().position().y + 2, 1e-3f);
    cam->stayFlat = false;
    cam->initialize();
    // With the offset tilted 30 degrees along with the car, the height becomes 6*sin(30) +
    // 2*cos(30), about 4.7, well clear of the flat rig's 2.
    EXPECT_GT(camObj->transform().position().y, v->transform().position().y + 2.5f);
    // Paused (time scale 0): the camera holds still.
    cam->stayFlat = true;
    // The camera was last placed with the tilted offset and stayFlat is now on again, so a rig
    // that still moved would head for a lower spot and fail the exact comparison.
    engine.time().timeScale = 0;
    Vec3 held = camObj->transform().position();
    drive(0.5f);
    EXPECT_EQ(camObj->transform().position(), held);
}

namespace {
// Stands in for the renderer's camera: the rig reaches the field of view by its registered name.
class FakeCamera : public Component {
public:
    float fieldOfView = 60;
};
}  // namespace

TEST_F(Parts, CameraRigShakesOnAHardLandingAndWidensAtBoost) {
    // The name may already be taken, by a real camera type or by an earlier run in the same
    // process, so it is registered only when absent.
    if (!registry().find("Camera"))
        registerType<FakeCamera>("Camera").field("fieldOfView", &FakeCamera::fieldOfView);
    ground();
    VehicleController* v = car();
    settle();
    GameObject* camObj = engine.createObject("Camera");
    auto* rig = camObj->addComponent<CameraRig>();
    const TypeInfo* camType = registry().find("Camera");
    ASSERT_TRUE(camType && camType->factory);
    // The component is built by the registered factory and read through its FieldInfo, so the test
    // works with whichever type holds the name "Camera".
    Component* camera = camObj->addComponent(camType->factory());
    ASSERT_NE(camera, nullptr);
    const FieldInfo* fov = camType->field("fieldOfView");
    rig->target = &v->gameObject();
    rig->initialize();
    drive(0.5f);
    EXPECT_FLOAT_EQ(rig->shakeLevel(), 0) << "steady driving does not shake";
    // Baseline for both later comparisons: boosting must exceed it by more than 5, and the view
    // must come back to within 1 of it.
    float calm = *fov->get(camera).as<float>();
    // A hard landing: the car's vertical speed is stopped within a frame.
    v->body()->setVelocity({0, -12, 0});
    drive(0.5f);
    EXPECT_GT(rig->shakeLevel(), 0) << "a hard landing shakes the camera";
    drive(3.0f);
    // Exactly zero, not merely small: the shake has to finish rather than fade for ever.
    EXPECT_FLOAT_EQ(rig->shakeLevel(), 0) << "and it dies away";
    v->engine()->boost = v->engine()->maxBoost;
    drive(1.0f, [&] { v->setBoostButton(true); });
    float wide = *fov->get(camera).as<float>();
    EXPECT_GT(wide, calm + 5) << "boosting widens the view";
    v->engine()->boost = 0;
    drive(4.0f, [&] {
        v->setBoostButton(false);
        v->setBrakeInput(1);
    });
    EXPECT_NEAR(*fov->get(camera).as<float>(), calm, 1.0f) << "and it narrows back to the scene's angle";
}

TEST_F(Parts, DesktopInputReadsKeysAndAxesAndCanBeSwitchedOff) {
    ground();
    VehicleController* v = car();
    auto* input = v->gameObject().getComponent<DesktopInput>();
    std::map<std::string, bool> keys;
    float pad = 0;
    // Nothing connected: it leaves the inputs alone.
    v->setAccelInput(0.5f);
    drive(0.1f);
    EXPECT_FLOAT_EQ(v->accelInput(), 0.5f);
    // Both hooks capture locals by reference, so later changes to keys and pad take effect without
    // reconnecting. Looking up an unlisted key inserts false, which reads as released.
    input->keyHeld = [&](const std::string& k) { return keys[k]; };
    input->axisValue = [&](const std::string& a) { return a == "Horizontal" ? pad : 0.0f; };
    struct Case { std::vector<std::string> held; float accel, brake, ebrake; bool boost; };
    // The order matters: boost and handbrake are each followed by a case without them, and the
    // empty case last shows that released keys write zeros now that the hooks are connected.
    const Case cases[] = {
        {{"w"}, 1, 0, 0, false},
        {{"up", "left shift"}, 1, 0, 0, true},
        {{"down"}, 0, 1, 0, false},
        {{"s", "space"}, 0, 1, 1, false},
        {{}, 0, 0, 0, false},
    };
    for (auto& c : cases) {
        keys.clear();
        for (auto& k : c.held) keys[k] = true;
        drive(0.05f);
        EXPECT_FLOAT_EQ(v->accelInput(), c.accel);
        EXPECT_FLOAT_EQ(v->brakeInput(), c.brake);
        EXPECT_FLOAT_EQ(v->ebrakeInput(), c.ebrake);
        EXPECT_EQ(v->boostButton(), c.boost);
    }
    // Keys steer in a ramp, not in one jump; arrows and letters alike.
    keys = {{"right", true}};
    // A single 60 Hz frame: steering must have started but still be below half.
    drive(1.0f / 60.0f);
    EXPECT_GT(v->steerInput(), 0.0f);
    EXPECT_LT(v->steerInput(), 0.5f);
    drive(0.5f);
    EXPECT_FLOAT_EQ(v->steerInput(), 1.0f);
    EXPECT_FLOAT_EQ(v->yawInput(), 1.0f);
    // Replacing the map releases "right" as it presses "a". Going from 1 to -1 within 0.5 s takes
    // a ramp of at least 4 per second.
    keys = {{"a", true}};
    drive(0.5f);
    EXPECT_FLOAT_EQ(v->steerInput(), -1.0f);
    // A gamepad stick steers directly.
    keys.clear();
    pad = 0.4f;
    drive(0.5f);
    EXPECT_FLOAT_EQ(v->steerInput(), 0.4f);
    // Switched off it writes nothing.
    input->setEnabled(false);
    // The stick is still at 0.4 and "w" is about to be held, so an input that kept writing would
    // change both the steering and the throttle, which the key cases left at 0.
    v->setSteerInput(-0.7f);
    keys = {{"w", true}};
    drive(0.2f);
    EXPECT_FLOAT_EQ(v->steerInput(), -0.7f);
    EXPECT_FLOAT_EQ(v->accelInput(), 0.0f);
}

TEST_F(Parts, ChaseDriverCatchesItsTarget) {
    ground();
    GameObject* target = engine.createObject("Target");
    target->transform().setPosition({60, 0.5f, 40});
    target->addComponent<BoxCollider>()->setSize({2, 1, 2});
    VehicleController* chaser = car({0, 1, 0}, 180);  // starts facing away
    auto* ai = chaser->gameObject().addComponent<ChaseDriver>();
    ai->target = target;
    // The smallest distance over the whole run is kept, because the chaser may hit the target and
    // roll away before the time is up.
    float closest = 1e9f;
    drive(15.0f, [&] { closest = std::min(closest, distance(chaser->transform().position(), target->transform().position())); });
    // Measured centre to centre, so the limit has to cover half the car's length plus half the
    // target's box. The chase starts about 72 units away.
    EXPECT_LT(closest, 4.0f);
    // Without a target it brakes.
    ai->target.reset();
    // The driver writes the pedals only as the simulation runs, so a short drive is needed before
    // reading them.
    drive(0.1f);
    EXPECT_FLOAT_EQ(chaser->brakeInput(), 1.0f);
    EXPECT_FLOAT_EQ(chaser->accelInput(), 0.0f);
}

TEST_F(Parts, ChaseDriverBacksOutWhenStuck) {
    ground();
    GameObject* wall = engine.createObject("Wall");
    wall->transform().setPosition({0, 1.5f, 5});
    wall->addComponent<BoxCollider>()->setSize({30, 3, 1});
    GameObject* target = engine.createObject("Target");
    // Straight beyond the wall, which spans x from -15 to 15, so heading directly for the target
    // runs into it.
    target->transform().setPosition({0, 0.5f, 60});
    VehicleController* chaser = car();
    auto* ai = chaser->gameObject().addComponent<ChaseDriver>();
    ai->target = target;
    bool backedOut = false;
    // Latched, since backing out is a passing state that may be over by the end of the run.
    drive(6.0f, [&] { backedOut = backedOut || ai->backingOut(); });
    EXPECT_TRUE(backedOut);
}

TEST_F(Parts, StuntSettingsAreCopiedToClassLevelValues) {
    GameObject* o = engine.createObject("Settings");
    auto s = std::make_unique<StuntSettings>();
    // Tuned before being added: the checks follow with no step in between, so adding the component
    // must itself publish the values.
    s->driftConnectDelay = 35;
    s->driftBoostAdd = 2.5f;
    o->addComponent(std::move(s));
    EXPECT_FLOAT_EQ(StuntSettings::globalDriftConnectDelay, 35);
    EXPECT_FLOAT_EQ(StuntSettings::globalDriftBoostAdd, 2.5f);
    EXPECT_FLOAT_EQ(StuntSettings::inverseFixedStepFactor, 2.0f);  // 0.02 s / 0.01 s
    // Class-level values outlive the fixture, so they are reset to keep 35 and 2.5 out of later
    // tests. The checks above are EXPECTs, so this runs even if one fails.
    registry().resetStatics();
}

TEST_F(Parts, FieldsAreSetByNameAndCopiesKeepTheirTuning) {
    // The template is edited before car() clones it, so the copy below must carry these changes.
    GameObject* tmpl = engine.loadTemplate("Reference Car");
    Wheel* rear = tmpl->findChild("Wheel RR")->getComponent<Wheel>();
    std::string err;
    ASSERT_TRUE(setField(*rear, "sidewaysFriction", Value(2.0f), &err)) << err;
    // An enum field accepts its number: 3 is the last of four values and reads back as
    // SlipDependence::Independent on the copy.
    ASSERT_TRUE(setField(*rear, "slipDependence", Value(3), &err)) << err;
    auto* v = tmpl->getComponent<VehicleController>();
    ASSERT_TRUE(setField(*v, "steerInput", Value(4.0f), &err)) << err;
    EXPECT_FLOAT_EQ(v->steerInput(), 1.0f);  // clamped on the way in
    // Centred again so that the template does not pass full steering on to its copies.
    v->setSteerInput(0);
    EXPECT_EQ(registry().find("Wheel")->field("slipDependence")->type.enumNames.size(), 4u);
    for (const char* type : {"VehicleController", "Wheel", "DriftAssist", "VehicleDamage", "VehicleEngine",
                             "GearboxTransmission", "ContinuousTransmission", "AirControl", "SteeringModeSwitcher",
                             "ChaseDriver", "VehicleReset", "DesktopInput", "CameraRig", "StuntSettings"})
        EXPECT_NE(registry().find(type), nullptr) << type;

    ground();
    VehicleController* copy = car();
    EXPECT_EQ(copy->gameObject().name(), "Reference Car(Clone)");
    ASSERT_EQ(copy->wheels.size(), 4u);
    // The copy's wheel list points at its own wheels, in the template's order, with the tuning.
    EXPECT_EQ(copy->wheels[3]->gameObject().name(), "Wheel RR");
    // The name alone proves nothing, since the template's wheel shares it. The parent shows that
    // the reference was redirected into the copy.
    EXPECT_EQ(copy->wheels[3]->gameObject().parent(), &copy->gameObject());
    EXPECT_FLOAT_EQ(copy->wheels[3]->sidewaysFriction, 2.0f);
    EXPECT_EQ(copy->wheels[3]->slipDependence, SlipDependence::Independent);
    EXPECT_FLOAT_EQ(copy->wheels[0]->steerFactor, 1.0f);
    EXPECT_NEAR(copy->body()->centerOfMass().y, -0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(copy->body()->mass(), 1200.0f);
    EXPECT_FLOAT_EQ(copy->tractionControl, 1.0f);
    settle();
    EXPECT_EQ(copy->groundedWheels(), 4);
}

TEST_F(Parts, WheelVisualsSitAtTheHubAndTurnWithTheSteering) {
    ground();
    VehicleController* v = car();
    Wheel* fl = v->wheels[0].get();
    GameObject* rim = engine.activeScene().createObject("Rim", &fl->gameObject());
    fl->visual = rim;
    settle();
    Vec3 hub = fl->hubPosition();
    EXPECT_NEAR(distance(rim->transform().position(), hub), 0.0f, 1e-4f);
    // Hub height minus contact height equals the radius only if suspension and ground contact
    // agree, here to within 0.01.
    EXPECT_NEAR(hub.y - fl->contactPoint().y, fl->radius, 0.01f);  // the tyre stands on the ground
    v->setSteerInput(1);
    drive(0.5f);
    // The angle from the car's forward to the rim's, measured about the car's up axis, so its sign
    // must match the steering direction too.
    EXPECT_NEAR(signedAngle(v->transform().forward(), rim->transform().forward(), v->transform().up()), fl->steerAngle(), 1.0f);
    // Keeps the comparison above from passing with both angles at zero.
    EXPECT_GT(fl->steerAngle(), 20.0f);
}
