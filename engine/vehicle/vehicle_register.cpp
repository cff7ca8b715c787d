/*
 * Makes the car components reachable by name: registerVehicleTypes gives them string names and
 * lists their members under strings of their own. Members that can be set directly are listed as
 * fields by member pointer, values that go through a getter and setter as properties, methods as
 * actions, and class-wide values as static fields. Computed results go through readOnly, which
 * pairs a getter with a setter that does nothing. The physics and audio registrations run first,
 * and the base transmission is registered before the two types that name it as their base.
 */
#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/vehicle/air_control.hpp"
#include "engine/vehicle/camera_rig.hpp"
#include "engine/vehicle/chase_driver.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/reference_car.hpp"
#include "engine/vehicle/steering_mode_switcher.hpp"
#include "engine/vehicle/stunt_settings.hpp"
#include "engine/vehicle/transmission.hpp"
#include "engine/vehicle/vehicle_audio.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_damage.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/vehicle_reset.hpp"
#include "engine/vehicle/wheel.hpp"

namespace eng {

namespace {
// Values the package computes: readable by name, writes ignored (copies of a car read them too).
template <class T, class V, class G>
void readOnly(TypeBuilder<T>& b, const std::string& name, G getter) {
    // `template` is required because the type of b depends on T. V cannot be deduced from the
    // getter, so callers spell out T and V and leave only G to the compiler. The empty setter
    // gives the property the same shape as a writable one, so code that copies values by name
    // needs no special case.
    b.template property<V>(name, getter, [](T&, const V&) {});
}
}  // namespace

// The strings are a contract separate from the C++ names. Renaming a member leaves users of the
// string untouched, while changing a string breaks whatever looks it up. The two may differ:
// "worldUp" stands for VehicleController::worldUpDirection.
void registerVehicleTypes() {
    registerPhysicsTypes();
    registerAudioTypes();  // a car's sound objects carry audio sources

    // The whole registration is one chained statement on an unnamed builder. Types that also need
    // readOnly keep their builder in a variable instead.
    registerType<VehicleAudio>("VehicleAudio")
        .field("tyreScreech", &VehicleAudio::tyreScreech)
        .field("wheelNoise", &VehicleAudio::wheelNoise)
        .field("crash", &VehicleAudio::crash)
        .field("boost", &VehicleAudio::boost)
        .field("glass", &VehicleAudio::glass)
        .field("engine", &VehicleAudio::engine)
        .field("loudness", &VehicleAudio::loudness)
        .field("hearingDistance", &VehicleAudio::hearingDistance)
        .field("idlePitch", &VehicleAudio::idlePitch)
        .field("maxPitch", &VehicleAudio::maxPitch)
        .field("idleVolume", &VehicleAudio::idleVolume)
        .field("fullThrottleVolume", &VehicleAudio::fullThrottleVolume)
        .field("screechSlipStart", &VehicleAudio::screechSlipStart)
        .field("screechSlipFull", &VehicleAudio::screechSlipFull)
        .field("screechVolume", &VehicleAudio::screechVolume)
        .field("wheelNoiseFullSpeed", &VehicleAudio::wheelNoiseFullSpeed)
        .field("wheelNoiseVolume", &VehicleAudio::wheelNoiseVolume)
        .field("boostVolume", &VehicleAudio::boostVolume)
        .field("knockImpactSpeed", &VehicleAudio::knockImpactSpeed)
        .field("glassImpactSpeed", &VehicleAudio::glassImpactSpeed)
        .field("glassVolume", &VehicleAudio::glassVolume)
        .field("knockClip", &VehicleAudio::knockClip)
        .field("crashClip", &VehicleAudio::crashClip)
        .field("response", &VehicleAudio::response)
        .action("impact", &VehicleAudio::impact);

    // Held in a variable because readOnly takes the builder by non-const reference, which a
    // temporary cannot bind to.
    auto vc = registerType<VehicleController>("VehicleController");
    // The driver inputs go through their setters rather than member pointers, so whatever a setter
    // does to a value also applies when it is written by name. crashing, reversing and collided
    // are ordinary fields and can be written as well as read.
    vc.field("wheels", &VehicleController::wheels)
        .field("maxSteerAngle", &VehicleController::maxSteerAngle)
        .field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle)
        .field("steerFalloffSpeed", &VehicleController::steerFalloffSpeed)
        .field("steerRate", &VehicleController::steerRate)
        .field("brakeIsReverse", &VehicleController::brakeIsReverse)
        .field("crashImpactSpeed", &VehicleController::crashImpactSpeed)
        .field("groundName", &VehicleController::groundName)
        .field("airDrag", &VehicleController::airDrag)
        .field("aeroDownforce", &VehicleController::aeroDownforce)
        .field("skidSteering", &VehicleController::skidSteering)
        .field("skidSteerTorque", &VehicleController::skidSteerTorque)
        .field("tractionControl", &VehicleController::tractionControl)
        .field("groundLayers", &VehicleController::groundLayers)
        .property<float>("steerInput", [](const VehicleController& v) { return v.steerInput(); },
                         [](VehicleController& v, float x) { v.setSteerInput(x); })
        .property<float>("accelInput", [](const VehicleController& v) { return v.accelInput(); },
                         [](VehicleController& v, float x) { v.setAccelInput(x); })
        .property<float>("brakeInput", [](const VehicleController& v) { return v.brakeInput(); },
                         [](VehicleController& v, float x) { v.setBrakeInput(x); })
        .property<float>("ebrakeInput", [](const VehicleController& v) { return v.ebrakeInput(); },
                         [](VehicleController& v, float x) { v.setEbrakeInput(x); })
        .property<bool>("boostButton", [](const VehicleController& v) { return v.boostButton(); },
                        [](VehicleController& v, bool x) { v.setBoostButton(x); })
        .property<float>("yawInput", [](const VehicleController& v) { return v.yawInput(); },
                         [](VehicleController& v, float x) { v.setYawInput(x); })
        .property<float>("pitchInput", [](const VehicleController& v) { return v.pitchInput(); },
                         [](VehicleController& v, float x) { v.setPitchInput(x); })
        .field("crashing", &VehicleController::crashing)
        .field("reversing", &VehicleController::reversing)
        .field("collided", &VehicleController::collided)
        .staticField("worldUp", &VehicleController::worldUpDirection)
        .action("refreshParts", &VehicleController::refreshParts);
    // Results of the controller's own work. When a car's values are copied by name, the speed or
    // wheel count written to the copy is dropped instead of standing in for its real motion.
    readOnly<VehicleController, int>(vc, "groundedWheels", [](const VehicleController& v) { return v.groundedWheels(); });
    readOnly<VehicleController, float>(vc, "speed", [](const VehicleController& v) { return v.speed(); });
    readOnly<VehicleController, Vec3>(vc, "localVelocity", [](const VehicleController& v) { return v.localVelocity(); });

    auto wh = registerType<Wheel>("Wheel");
    // The four slipDependence names stand in the order of the enum values 0 to 3, so "sideways" at
    // index 2 is SlipDependence::Sideways; a new mode needs its name at the position of its value.
    // The wheel reads its tuning members afresh in each physics step, so a changed radius or
    // spring acts from the next step on.
    wh.field("radius", &Wheel::radius)
        .field("width", &Wheel::width)
        .field("mass", &Wheel::mass)
        .field("suspensionDistance", &Wheel::suspensionDistance)
        .field("spring", &Wheel::spring)
        .field("damper", &Wheel::damper)
        .field("steerFactor", &Wheel::steerFactor)
        .field("driveFactor", &Wheel::driveFactor)
        .field("brakeTorque", &Wheel::brakeTorque)
        .field("handbrakeTorque", &Wheel::handbrakeTorque)
        .field("forwardFriction", &Wheel::forwardFriction)
        .field("sidewaysFriction", &Wheel::sidewaysFriction)
        .field("frictionUnit", &Wheel::frictionUnit)
        .field("slideFriction", &Wheel::slideFriction)
        .field("slideSlipSpeed", &Wheel::slideSlipSpeed)
        .field("feedbackRpmBias", &Wheel::feedbackRpmBias)
        .field("slipDependence", &Wheel::slipDependence, {"dependent", "forward", "sideways", "independent"})
        .field("forwardSlipDependence", &Wheel::forwardSlipDependence)
        .field("sidewaysSlipDependence", &Wheel::sidewaysSlipDependence)
        .field("rollingResistance", &Wheel::rollingResistance)
        .field("visual", &Wheel::visual);
    // These come from private state that the physics step rewrites: grounded from the last
    // suspension ray, rpm from the spin in rad/s times 60 / (2 pi), so 100 rad/s reads as about
    // 955.
    readOnly<Wheel, bool>(wh, "grounded", [](const Wheel& w) { return w.grounded(); });
    readOnly<Wheel, float>(wh, "rpm", [](const Wheel& w) { return w.rpm(); });

    registerType<DriftAssist>("DriftAssist")
        .field("maxDriftAngle", &DriftAssist::maxDriftAngle)
        .field("autoSteerDrift", &DriftAssist::autoSteerDrift)
        .field("downforce", &DriftAssist::downforce)
        .field("driftSpinAssist", &DriftAssist::driftSpinAssist)
        .field("holdStrength", &DriftAssist::holdStrength)
        .field("holdDamping", &DriftAssist::holdDamping)
        .field("minSpeed", &DriftAssist::minSpeed);

    // repair is the method VehicleReset calls at the start of an upright reset, offered here on
    // its own, without the turn and the lift.
    registerType<VehicleDamage>("VehicleDamage")
        .field("impactThreshold", &VehicleDamage::impactThreshold)
        .field("deformPerSpeed", &VehicleDamage::deformPerSpeed)
        .field("maxDentDepth", &VehicleDamage::maxDentDepth)
        .field("dentRadius", &VehicleDamage::dentRadius)
        .field("maxVertexOffset", &VehicleDamage::maxVertexOffset)
        .field("vertices", &VehicleDamage::vertices)
        .action("repair", &VehicleDamage::repair);

    auto en = registerType<VehicleEngine>("VehicleEngine");
    // boost is the current reserve, with the range 0..maxBoost, and is writable like the tuning
    // values, so it can be topped up by name. With the defaults, a reserve of 1 burning 0.25 per
    // second lasts 4 seconds.
    en.field("maxTorque", &VehicleEngine::maxTorque)
        .field("idleRpm", &VehicleEngine::idleRpm)
        .field("maxRpm", &VehicleEngine::maxRpm)
        .field("engineBraking", &VehicleEngine::engineBraking)
        .field("revRate", &VehicleEngine::revRate)
        .field("maxBoost", &VehicleEngine::maxBoost)
        .field("boost", &VehicleEngine::boost)
        .field("boostAcceleration", &VehicleEngine::boostAcceleration)
        .field("boostBurnRate", &VehicleEngine::boostBurnRate)
        .field("boostRegenRate", &VehicleEngine::boostRegenRate);
    // The engine has no setter for these: rpm_ is private behind a getter, and targetPitch is
    // worked out when asked for.
    readOnly<VehicleEngine, float>(en, "rpm", [](const VehicleEngine& e) { return e.rpm(); });
    readOnly<VehicleEngine, float>(en, "targetPitch", [](const VehicleEngine& e) { return e.targetPitch(); });

    // Members shared by the transmissions are listed once here; the two derived types below list
    // only what they add.
    registerType<VehicleTransmission>("VehicleTransmission")
        .field("automatic", &VehicleTransmission::automatic)
        .field("finalDrive", &VehicleTransmission::finalDrive)
        .field("efficiency", &VehicleTransmission::efficiency)
        .action("shiftUp", &VehicleTransmission::shiftUp)
        .action("shiftDown", &VehicleTransmission::shiftDown);
    // currentGear is a property, not a field, so a write by name goes through setGear and the
    // gearbox handles the change itself instead of having a number stored behind its back.
    registerType<GearboxTransmission>("GearboxTransmission")
        .base<VehicleTransmission>()
        .field("gears", &GearboxTransmission::gears)
        .field("shiftUpRpm", &GearboxTransmission::shiftUpRpm)
        .field("shiftDownRpm", &GearboxTransmission::shiftDownRpm)
        .field("shiftTime", &GearboxTransmission::shiftTime)
        .field("shiftPause", &GearboxTransmission::shiftPause)
        .property<int>("currentGear", [](const GearboxTransmission& g) { return g.currentGear(); },
                       [](GearboxTransmission& g, int x) { g.setGear(x); });
    // currentRatio follows the pattern of currentGear: writes go through setCurrentRatio, while
    // the ratio limits and target RPMs beside it are plain fields.
    registerType<ContinuousTransmission>("ContinuousTransmission")
        .base<VehicleTransmission>()
        .field("minRatio", &ContinuousTransmission::minRatio)
        .field("maxRatio", &ContinuousTransmission::maxRatio)
        .field("lowTargetRpm", &ContinuousTransmission::lowTargetRpm)
        .field("highTargetRpm", &ContinuousTransmission::highTargetRpm)
        .field("ratioRate", &ContinuousTransmission::ratioRate)
        .field("manualStep", &ContinuousTransmission::manualStep)
        .property<float>("currentRatio", [](const ContinuousTransmission& c) { return c.currentRatio(); },
                         [](ContinuousTransmission& c, float x) { c.setCurrentRatio(x); });

    registerType<AirControl>("AirControl")
        .field("flipPower", &AirControl::flipPower)
        .field("rotationCorrection", &AirControl::rotationCorrection)
        .field("stopFlip", &AirControl::stopFlip)
        .field("stopFlipRate", &AirControl::stopFlipRate);

    // A preset can be chosen in two ways, by assigning the property or by running the action with
    // the number as its argument. Either way ends in setPreset, so the effect is the same.
    // nextPreset needs no argument.
    registerType<SteeringModeSwitcher>("SteeringModeSwitcher")
        .property<int>("preset", [](const SteeringModeSwitcher& s) { return s.preset(); },
                       [](SteeringModeSwitcher& s, int p) { s.setPreset(p); })
        .action("setPreset", &SteeringModeSwitcher::setPreset)
        .action("nextPreset", &SteeringModeSwitcher::nextPreset);

    registerType<ChaseDriver>("ChaseDriver")
        .field("target", &ChaseDriver::target)
        .field("maxSpeed", &ChaseDriver::maxSpeed)
        .field("stopDistance", &ChaseDriver::stopDistance)
        .field("fullSteerAngle", &ChaseDriver::fullSteerAngle)
        .field("stuckTime", &ChaseDriver::stuckTime)
        .field("reverseTime", &ChaseDriver::reverseTime);

    // The reset routine reads lift only after its wait for a physics step, so a value written by
    // name before that moment still counts for a reset already started.
    registerType<VehicleReset>("VehicleReset").field("lift", &VehicleReset::lift).action("resetUpright", &VehicleReset::resetUpright);

    registerType<DesktopInput>("DesktopInput").field("steerSpeed", &DesktopInput::steerSpeed);

    // shakeAmount is a stored setting and shake a method to run, so the two names are not
    // interchangeable.
    registerType<CameraRig>("CameraRig")
        .field("target", &CameraRig::target)
        .field("distance", &CameraRig::distance)
        .field("height", &CameraRig::height)
        .field("lookHeight", &CameraRig::lookHeight)
        .field("followSpeed", &CameraRig::followSpeed)
        .field("turnSpeed", &CameraRig::turnSpeed)
        .field("stayFlat", &CameraRig::stayFlat)
        .field("shakeAmount", &CameraRig::shakeAmount)
        .field("boostFieldOfView", &CameraRig::boostFieldOfView)
        .action("initialize", &CameraRig::initialize)
        .action("shake", &CameraRig::shake);

    // The first two values belong to one StuntSettings object, the static ones to the class. A
    // write to a static one changes the single shared value for every reader, whichever object it
    // was reached through; the "global" prefix keeps those names apart from the per-object pair.
    registerType<StuntSettings>("StuntSettings")
        .field("driftConnectDelay", &StuntSettings::driftConnectDelay)
        .field("driftBoostAdd", &StuntSettings::driftBoostAdd)
        .staticField("globalDriftConnectDelay", &StuntSettings::globalDriftConnectDelay)
        .staticField("globalDriftBoostAdd", &StuntSettings::globalDriftBoostAdd)
        .staticField("inverseFixedStepFactor", &StuntSettings::inverseFixedStepFactor);
}

}  // namespace eng
