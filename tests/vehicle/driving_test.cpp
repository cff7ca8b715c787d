// How the reference car drives: pace, steering at speed, handbrake slides, the drift assist,
// boost, jumps, the tyre parameters, reverse, transmissions and steering presets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/vehicle/steering_mode_switcher.hpp"
#include "vehicle_support.hpp"

using namespace eng;
using namespace vehicletest;

namespace {
struct Driving : ::testing::Test, DrivingFixture {
    // Full throttle until `kmhTarget` (or the time runs out); returns the seconds it took.
    float accelerateTo(VehicleController* v, float kmhTarget, float maxSeconds = 20) {
        v->setAccelInput(1);
        for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
            engine.step(1.0 / 60.0);
            if (kmh(v->speed()) >= kmhTarget) return (i + 1) / 60.0f;
        }
        return 1e9f;
    }
    static float slideAngle(VehicleController* v) {
        Vec3 lv = v->localVelocity();
        return std::atan2(lv.x, std::max(0.1f, lv.z)) * kRad2Deg;
    }
};
}  // namespace

TEST_F(Driving, ReachesHighwaySpeedInAFewSecondsInAStraightLine) {
    ground();
    VehicleController* v = car();
    settle();
    EXPECT_EQ(v->groundedWheels(), 4);
    float t = accelerateTo(v, 100);
    EXPECT_LT(t, 6.0f);
    EXPECT_GT(t, 2.5f);  // a car, not a rocket
    EXPECT_NEAR(v->transform().position().x, 0.0f, 0.5f);
    EXPECT_GT(v->transform().up().y, 0.99f);
    EXPECT_EQ(v->groundedWheels(), 4);
    auto* gearbox = dynamic_cast<GearboxTransmission*>(v->transmission());
    ASSERT_NE(gearbox, nullptr);
    EXPECT_GE(gearbox->currentGear(), 3);  // shifted up on the way
    // It stops on the brake within a few seconds (held on, the brake then reverses it).
    v->setAccelInput(0);
    v->setBrakeInput(1);
    float stopped = -1;
    for (int i = 0; i < 300 && stopped < 0; ++i) {
        engine.step(1.0 / 60.0);
        if (v->speed() < 0.5f) stopped = (i + 1) / 60.0f;
    }
    EXPECT_GT(stopped, 0.0f);
    EXPECT_LT(stopped, 4.0f);
}

TEST_F(Driving, SteersAtSpeedWithoutSpinning) {
    ground();
    VehicleController* v = car();
    settle();
    accelerateTo(v, 100);
    v->setSteerInput(1);
    float maxSlide = 0, maxYaw = 0;
    Vec3 startFwd = v->transform().forward();
    drive(2.5f, [&] {
        maxSlide = std::max(maxSlide, std::fabs(slideAngle(v)));
        maxYaw = std::max(maxYaw, std::fabs(v->body()->angularVelocity().y));
    });
    EXPECT_LT(maxSlide, 8.0f);
    EXPECT_LT(maxYaw, 0.8f);
    EXPECT_GT(maxYaw, 0.15f);  // but it does turn
    EXPECT_GT(angleBetween(startFwd, v->transform().forward()), 20.0f);
    EXPECT_GT(v->transform().up().y, 0.95f);
    EXPECT_GT(kmh(v->speed()), 70.0f);
}

TEST_F(Driving, HandbrakeTurnSlidesSideways) {
    ground();
    VehicleController* v = car();
    v->gameObject().getComponent<DriftAssist>()->setEnabled(false);
    settle();
    accelerateTo(v, 80);
    v->setAccelInput(0);
    v->setSteerInput(1);
    v->setEbrakeInput(1);
    float maxSideways = 0;
    drive(1.5f, [&] { maxSideways = std::max(maxSideways, std::fabs(v->localVelocity().x)); });
    EXPECT_GT(maxSideways, 8.0f);
    EXPECT_GT(v->transform().up().y, 0.9f);  // slides, does not roll over
}

TEST_F(Driving, DriftAssistHoldsTheSlideNearTheSteeredAngleAndNeverPastTheMaximum) {
    ground();
    VehicleController* v = car();
    auto* assist = v->gameObject().getComponent<DriftAssist>();
    assist->maxDriftAngle = 30;
    settle();
    accelerateTo(v, 90);
    // Kick the tail out, then hold half steer on a little throttle.
    v->setSteerInput(1);
    v->setEbrakeInput(1);
    v->setAccelInput(0.3f);
    float maxAngle = 0;
    drive(0.5f, [&] { maxAngle = std::max(maxAngle, std::fabs(assist->driftAngle())); });
    v->setEbrakeInput(0);
    v->setSteerInput(0.5f);
    drive(0.8f, [&] { maxAngle = std::max(maxAngle, std::fabs(assist->driftAngle())); });
    float sum = 0;
    int n = 0;
    drive(1.0f, [&] {
        maxAngle = std::max(maxAngle, std::fabs(assist->driftAngle()));
        if (assist->drifting()) {
            sum += assist->driftAngle();
            ++n;
        }
    });
    EXPECT_LE(maxAngle, 30.0f + 0.5f);
    ASSERT_GT(n, 30);  // still sliding a second later
    EXPECT_NEAR(sum / n, 15.0f, 5.0f);
    EXPECT_GT(std::fabs(v->localVelocity().x), 2.0f);
    // Steering straight lets it recover.
    v->setSteerInput(0);
    drive(2.0f);
    EXPECT_LT(std::fabs(slideAngle(v)), 5.0f);
}

TEST_F(Driving, ADriftTrimHoldsALongSlideWithTheAssist) {
    // Drift-level trim: less side grip at the rear than at the front, maximum angle 90.
    ground();
    VehicleController* v = car();
    auto* assist = v->gameObject().getComponent<DriftAssist>();
    assist->maxDriftAngle = 90;
    const float trim[4][2] = {{4, 3}, {4, 3}, {6, 2}, {6, 2}};
    for (int i = 0; i < 4; ++i) {
        v->wheels[i]->forwardFriction = trim[i][0];
        v->wheels[i]->sidewaysFriction = trim[i][1];
        v->wheels[i]->feedbackRpmBias = 0.5f;
        v->wheels[i]->slipDependence = SlipDependence::Dependent;
    }
    settle();
    accelerateTo(v, 90);
    v->setSteerInput(1);
    v->setEbrakeInput(1);
    v->setAccelInput(0.5f);
    drive(0.4f);
    v->setEbrakeInput(0);
    v->setSteerInput(0.6f);
    v->setAccelInput(0.7f);
    int sliding = 0, n = 0;
    float maxAngle = 0, sum = 0;
    drive(1.0f);
    drive(3.0f, [&] {
        ++n;
        sliding += std::fabs(v->localVelocity().x) > 5.0f;
        maxAngle = std::max(maxAngle, std::fabs(assist->driftAngle()));
        sum += assist->driftAngle();
    });
    EXPECT_EQ(sliding, n);  // sideways above 5 m/s all along
    EXPECT_LE(maxAngle, 90.5f);
    EXPECT_NEAR(sum / n, 0.6f * 90, 12.0f);
    EXPECT_GT(v->transform().up().y, 0.95f);
    EXPECT_EQ(v->groundedWheels(), 4);
}

TEST_F(Driving, BoostIsFeltUntilTheReserveRunsOut) {
    ground();
    VehicleController* plain = car({-10, 1, 0});
    VehicleController* boosted = car({10, 1, 0});
    settle();
    VehicleEngine* e = boosted->engine();
    e->maxBoost = 1;
    e->boost = 1;
    e->boostBurnRate = 0.5f;  // two seconds of boost
    plain->setAccelInput(1);
    boosted->setAccelInput(1);
    boosted->setBoostButton(true);
    drive(1.5f);
    EXPECT_TRUE(e->boosting());
    EXPECT_GT(kmh(boosted->speed()) - kmh(plain->speed()), 20.0f);
    drive(1.0f);
    EXPECT_FLOAT_EQ(e->boost, 0.0f);
    EXPECT_FALSE(e->boosting());
    float gap = boosted->speed() - plain->speed();
    drive(0.5f);
    EXPECT_LT(boosted->speed() - plain->speed(), gap + 0.5f);  // no more push
}

TEST_F(Driving, LandsAJumpOnItsWheels) {
    ground();
    GameObject* ramp = engine.createObject("Ramp");
    ramp->transform().setPosition({0, 0.6f, 40});
    ramp->transform().setRotation(Quat::euler(-12, 0, 0));
    ramp->addComponent<BoxCollider>()->setSize({8, 0.4f, 10});
    VehicleController* v = car();
    settle();
    accelerateTo(v, 75);
    float airTime = 0, peak = 0;
    bool landed = false;
    drive(6.0f, [&] {
        if (v->groundedWheels() == 0) airTime += 1.0f / 60.0f;
        peak = std::max(peak, v->transform().position().y);
        if (airTime > 0.4f && v->groundedWheels() == 4) landed = true;
    });
    EXPECT_GT(airTime, 0.4f);
    EXPECT_GT(peak, 2.0f);
    EXPECT_TRUE(landed);
    EXPECT_GT(v->transform().up().y, 0.97f);
    EXPECT_EQ(v->groundedWheels(), 4);
    EXPECT_GT(kmh(v->speed()), 60.0f);
}

TEST_F(Driving, TyreValuesChangeTheHandlingTheWayTheirNamesSay) {
    struct Tyres { float forward, sideways; SlipDependence mode; float bias; };
    struct Result { float distance, turned, sideways, revs; };
    auto fresh = [&](const Tyres& t) {
        engine.destroyAllObjects();
        ground();
        VehicleController* v = car();
        v->gameObject().getComponent<DriftAssist>()->setEnabled(false);
        v->tractionControl = 0;  // let the tyres alone decide
        for (auto& w : v->wheels) {
            w->forwardFriction = t.forward;
            w->sidewaysFriction = t.sideways;
            w->slipDependence = t.mode;
            w->feedbackRpmBias = t.bias;
        }
        settle();
        return v;
    };
    auto measure = [&](const Tyres& t) {
        Result r{};
        // Off the line: distance in 1.5 s and how high wheelspin revs the engine.
        VehicleController* v = fresh(t);
        float z0 = v->transform().position().z;
        v->setAccelInput(1);
        drive(1.5f, [&] { r.revs = std::max(r.revs, v->engine()->rpm()); });
        r.distance = v->transform().position().z - z0;
        // Cornering: heading change in one second of full steer from 60 km/h.
        v = fresh(t);
        accelerateTo(v, 60, 8);
        v->setAccelInput(0.2f);
        Vec3 f0 = v->transform().forward();
        v->setSteerInput(1);
        drive(1.0f);
        r.turned = angleBetween(f0, v->transform().forward());
        // Handbrake turn from 70 km/h: how fast the tail slides.
        v = fresh(t);
        accelerateTo(v, 70, 8);
        v->setAccelInput(0);
        v->setSteerInput(1);
        v->setEbrakeInput(1);
        drive(1.0f, [&] { r.sideways = std::max(r.sideways, std::fabs(v->localVelocity().x)); });
        return r;
    };
    Result base = measure({5, 5, SlipDependence::Dependent, 0});
    Result lowForward = measure({2, 5, SlipDependence::Dependent, 0});
    Result lowSideways = measure({5, 2, SlipDependence::Dependent, 0});
    Result independent = measure({5, 5, SlipDependence::Independent, 0});
    Result biased = measure({5, 5, SlipDependence::Dependent, 1});
    EXPECT_LT(lowForward.distance, base.distance * 0.8f);  // less forward grip: slower off the line
    EXPECT_LT(lowSideways.turned, base.turned * 0.8f);     // less sideways grip: wider turns
    EXPECT_LT(independent.sideways, base.sideways * 0.8f); // a locked wheel keeps its side grip
    EXPECT_LT(biased.revs, base.revs);                     // the engine follows the road, not the wheelspin
}

TEST_F(Driving, TheBrakePedalReversesFromAStandstill) {
    ground();
    VehicleController* v = car();
    settle();
    auto* gearbox = dynamic_cast<GearboxTransmission*>(v->transmission());
    v->setBrakeInput(1);
    drive(2.0f);
    EXPECT_TRUE(v->reverseMode());
    EXPECT_EQ(gearbox->currentGear(), 0);
    EXPECT_LT(v->localVelocity().z, -3.0f);
    EXPECT_TRUE(v->reversing);
    // The accelerator now brakes, then drives forwards again.
    v->setBrakeInput(0);
    v->setAccelInput(1);
    drive(2.5f);
    EXPECT_FALSE(v->reverseMode());
    EXPECT_GE(gearbox->currentGear(), 2);
    EXPECT_GT(v->localVelocity().z, 3.0f);
    EXPECT_FALSE(v->reversing);
    // With brakeIsReverse off the brake only brakes.
    v->brakeIsReverse = false;
    v->setAccelInput(0);
    v->setBrakeInput(1);
    drive(3.0f);
    EXPECT_GT(v->localVelocity().z, -0.2f);
    EXPECT_GE(gearbox->currentGear(), 2);
}

TEST_F(Driving, TransmissionsShowTheirGearOrRatio) {
    ground();
    // A manual gearbox stays where it is put.
    VehicleController* manual = car({-10, 1, 0});
    auto* box = dynamic_cast<GearboxTransmission*>(manual->transmission());
    box->automatic = false;
    settle();
    EXPECT_EQ(box->currentGear(), 1);  // neutral
    manual->setAccelInput(1);
    drive(1.0f);
    EXPECT_LT(manual->speed(), 0.5f);  // no drive in neutral
    EXPECT_GT(manual->engine()->rpm(), 3000.0f);  // but it revs
    box->shiftUp();
    drive(3.0f);
    EXPECT_EQ(box->currentGear(), 2);
    EXPECT_GT(manual->speed(), 10.0f);

    // The CVT's ratio falls as the car gathers speed.
    engine.addTemplate("CVT Car", makeReferenceCar("CVT Car", [] {
                           CarTuning t;
                           t.continuousTransmission = true;
                           return t;
                       }()));
    VehicleController* cvtCar = car({10, 1, 0}, 0, "CVT Car");
    auto* cvt = dynamic_cast<ContinuousTransmission*>(cvtCar->transmission());
    ASSERT_NE(cvt, nullptr);
    settle();
    float startRatio = cvt->currentRatio();
    cvtCar->setAccelInput(1);
    drive(4.0f);
    EXPECT_GT(kmh(cvtCar->speed()), 60.0f);
    EXPECT_LT(cvt->currentRatio(), startRatio - 1.0f);
    EXPECT_GE(cvt->currentRatio(), cvt->minRatio);
    // Engine pitch follows the revs, within 0..1.
    VehicleEngine* e = cvtCar->engine();
    EXPECT_GT(e->targetPitch(), 0.2f);
    EXPECT_LE(e->targetPitch(), 1.0f);
    EXPECT_FLOAT_EQ(e->targetPitch(), e->rpm() / e->maxRpm);
}

TEST_F(Driving, SteeringPresetsSteerAsNamed) {
    ground();
    struct Case { int preset; const char* name; };
    const Case cases[] = {{0, "normal"}, {1, "skid"}, {2, "crab"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.destroyAllObjects();
        ground();
        VehicleController* v = car();
        drive(0.2f);
        v->gameObject().getComponent<SteeringModeSwitcher>()->setPreset(c.preset);
        settle();
        float heading0 = v->transform().eulerAngles().y;
        Vec3 p0 = v->transform().position();
        v->setSteerInput(1);
        v->setAccelInput(c.preset == 1 ? 0.0f : (c.preset == 2 ? 0.25f : 0.6f));  // crab: gently, rear drive pushes sideways too
        drive(2.0f);
        float turned = std::fabs(signedAngle(Quat::euler(0, heading0, 0) * Vec3::forward(), v->transform().forward(), Vec3::up()));
        Vec3 moved = v->transform().position() - p0;
        switch (c.preset) {
            case 0:  // turns as it drives
                EXPECT_GT(turned, 30.0f);
                EXPECT_GT(moved.length(), 5.0f);
                break;
            case 1:  // turns on the spot
                EXPECT_GT(turned, 30.0f);
                EXPECT_LT(moved.length(), 2.5f);
                break;
            case 2:  // moves off at an angle, nose still pointing ahead
                EXPECT_LT(turned, 8.0f);
                EXPECT_GT(std::fabs(moved.x), 1.0f);
                EXPECT_GT(moved.z, 3.0f);
                break;
        }
    }
}

TEST_F(Driving, InputsAreClampedToTheirRanges) {
    ground();
    VehicleController* v = car();
    struct Case { const char* name; std::function<void(float)> set; std::function<float()> get; float in, out; };
    const Case cases[] = {
        {"steer", [&](float x) { v->setSteerInput(x); }, [&] { return v->steerInput(); }, 3, 1},
        {"steer low", [&](float x) { v->setSteerInput(x); }, [&] { return v->steerInput(); }, -3, -1},
        {"accel", [&](float x) { v->setAccelInput(x); }, [&] { return v->accelInput(); }, 1.7f, 1},
        {"brake", [&](float x) { v->setBrakeInput(x); }, [&] { return v->brakeInput(); }, -0.2f, 0},
        {"handbrake", [&](float x) { v->setEbrakeInput(x); }, [&] { return v->ebrakeInput(); }, 0.4f, 0.4f},
        {"yaw", [&](float x) { v->setYawInput(x); }, [&] { return v->yawInput(); }, -9, -1},
        {"pitch", [&](float x) { v->setPitchInput(x); }, [&] { return v->pitchInput(); }, 2, 1},
        {"not a number", [&](float x) { v->setAccelInput(x); }, [&] { return v->accelInput(); }, std::nanf(""), 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(c.in);
        EXPECT_FLOAT_EQ(c.get(), c.out);
    }
}

TEST_F(Driving, ACarLeftInGearAtAStandstillStaysPut) {
    // Engine braking needs the wheels to turn the engine above idle; at rest there is none to
    // push a car that is always coupled (a CVT) or left in gear backwards.
    CarTuning cvt;
    cvt.continuousTransmission = true;
    engine.addTemplate("CVT Car", makeReferenceCar("CVT Car", cvt));
    for (const char* name : {"CVT Car", "Reference Car"}) {
        SCOPED_TRACE(name);
        engine.destroyAllObjects();
        ground();
        VehicleController* v = car({0, 1, 0}, 0, name);
        if (auto* g = dynamic_cast<GearboxTransmission*>(v->transmission())) g->setGear(2);
        settle();
        Vec3 p0 = v->transform().position();
        drive(8.0f);
        EXPECT_LT(v->speed(), 0.1f);
        EXPECT_LT(distance(v->transform().position(), p0), 0.3f);
    }
}

TEST_F(Driving, DriftAssistSettingsAndSlipDependenceChangeTheSlide) {
    // A handbrake flick from 80 km/h in drift trim, then half steer on light throttle; each
    // setting on its own, against the same car without it.
    struct Trim {
        float rearSlipDependence = 2;
        bool autoSteer = false;
        float downforce = 1, spin = 0;
    };
    struct Result {
        float sideways = 0, angle = 0;  // means over the slide
        float load = 0, frontSteer = 0;  // peak wheel load, front wheels furthest left
    };
    auto run = [&](const Trim& t) {
        engine.destroyAllObjects();
        ground();
        VehicleController* v = car();
        auto* assist = v->gameObject().getComponent<DriftAssist>();
        assist->maxDriftAngle = 90;
        assist->autoSteerDrift = t.autoSteer;
        assist->downforce = t.downforce;
        assist->driftSpinAssist = t.spin;
        const float trim[4][2] = {{4, 3}, {4, 3}, {6, 2}, {6, 2}};
        for (int i = 0; i < 4; ++i) {
            v->wheels[i]->forwardFriction = trim[i][0];
            v->wheels[i]->sidewaysFriction = trim[i][1];
            if (i >= 2) v->wheels[i]->forwardSlipDependence = v->wheels[i]->sidewaysSlipDependence = t.rearSlipDependence;
        }
        settle();
        accelerateTo(v, 80);
        Result r;
        v->setSteerInput(1);
        v->setEbrakeInput(1);
        v->setAccelInput(0.5f);
        drive(0.3f);
        v->setEbrakeInput(0);
        v->setSteerInput(0.5f);
        drive(1.5f, [&] {
            r.sideways += std::fabs(v->localVelocity().x) / 90.0f;
            r.angle += std::fabs(assist->driftAngle()) / 90.0f;
            float load = 0;
            for (auto& w : v->wheels) load += w->load();
            r.load = std::max(r.load, load);
            r.frontSteer = std::min(r.frontSteer, v->wheels[0]->steerAngle());
        });
        return r;
    };
    Result base = run({});
    Result grippy = run({0.5f, false, 1, 0});
    Result slippery = run({8, false, 1, 0});  // the rear loses more grip to its own slip
    Result spin = run({2, false, 1, 2.5f});
    Result heavy = run({2, false, 6, 0});
    Result autoSteer = run({2, true, 1, 0});
    EXPECT_GT(slippery.sideways, grippy.sideways * 1.05f);
    EXPECT_GT(slippery.angle, grippy.angle + 4);
    EXPECT_GT(spin.angle, base.angle + 4);       // swung further round by the spin assist
    EXPECT_GT(heavy.load, base.load * 1.3f);     // pressed into the ground while it drifts
    // Steering right into the slide, the front wheels turn left along the travel by themselves.
    EXPECT_GT(base.frontSteer, -1.0f);
    EXPECT_LT(autoSteer.frontSteer, -5.0f);
}
