/*
 * Turns sideways sliding into points and engine boost, one physics step at a time. fixedUpdate
 * deals with a crash first, then runs the drift detection, and last turns a collision that is
 * still flagged into the HUD text. The crashing, collided and reversing flags belong to the
 * vehicle root and are cleared here once handled, so the order of these steps decides which one
 * sees an event.
 */
#include "game/vehicles/stunt_detect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/stunt_settings.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_engine.hpp"

namespace game {

// The factor applies to the whole distance, not just the part above the limit: 49 earns 0, 200
// earns 200, 201 earns 402, 500 earns 1000 and 501 earns 1503.
float StuntDetect::driftPoints(float d) {
    if (d > 500) return 3 * d;
    if (d > 200) return 2 * d;
    if (d >= 50) return d;
    return 0;
}

void StuntDetect::start() {
    tr = &gameObject();
    rb = gameObject().getComponent<eng::Rigidbody>();
    vp = gameObject().getComponent<eng::VehicleController>();
    if (!vp) eng::log::error("StuntDetect on '", gameObject().name(), "' finds no vehicle root on its object");
}

// Drops the distance without scoring it. The connect timer is left alone, so a slide in progress
// can continue from zero.
void StuntDetect::clearDrift() {
    driftDist = 0;
    driftScore = 0;
    driftString.clear();
}

void StuntDetect::fixedUpdate() {
    eng::VehicleController* v = vp.get();
    if (!v) return;
    // A crash forfeits the drift in progress.
    if (v->crashing) {
        // Done before the detection, so distance driven before the crash cannot reach score.
        clearDrift();
        v->crashing = false;
    }
    if (detectDrift) {
        detectDrifting(*v);
    } else {
        // Switching detection off during a drift discards its distance instead of scoring it.
        drifting = false;
        clearDrift();
        stuntString.clear();
    }
    // A collision mid-drift has already been consumed above, so this reports the others.
    if (v->collided) {
        stuntString = kDriftCancelled;
        v->collided = false;
    } else {
        stuntString.clear();
    }
}

void StuntDetect::detectDrifting(eng::VehicleController& v) {
    const float step = eng::Time::fixedDeltaTime();
    const float timeScale = eng::Time::timeScale();
    const float inverseStep = eng::StuntSettings::inverseFixedStepFactor;
    const float side = v.localVelocity().x;

    // Sliding refills the timer and other grounded steps run it down, stopping at 0. Exactly 5 m/s
    // does not refill it, as the test is strict, and at time scale 0 nothing is taken off.
    if (v.groundedWheels() == 0)
        endDriftTime = 0;  // leaving the ground ends the drift at once
    else if (std::fabs(side) > kDriftSideSpeed)
        endDriftTime = eng::StuntSettings::globalDriftConnectDelay;
    else
        endDriftTime = std::max(0.0f, endDriftTime - timeScale * inverseStep);
    // The timer joins slides with short gaps into one drift, which matters for the bands: two
    // drifts of 150 earn 300 together, one of 300 earns 600.
    drifting = endDriftTime > 0;

    if (drifting) {
        stuntString.clear();
        // A step flagged as reversing adds no distance; the flag must be set again for another
        // step to be skipped.
        if (v.reversing)
            v.reversing = false;
        else
            driftDist += v.speed() * step;
        // Boost follows the sideways speed in either direction, whereas the distance above follows
        // the car's overall speed.
        if (eng::VehicleEngine* e = engine.get())
            e->boost += eng::StuntSettings::globalDriftBoostAdd * std::fabs(side) * timeScale * 0.0002f * inverseStep;
        if (v.collided) {
            clearDrift();  // the slide may go on, from zero
            v.collided = false;
        }
        return;
    }
    // Scored once the car is neither crashing nor reversing; until then the distance waits.
    if (v.crashing || v.reversing) return;
    // Runs on every step outside a drift, yet each drift counts once: clearDrift zeroes the
    // distance, and driftPoints(0) adds 0.
    score += driftPoints(driftDist);
    clearDrift();
}

void StuntDetect::registerType() {
    // The stunts and doneStunts lists below hold this record type.
    eng::registerRecord<StuntRecord>("StuntRecord")
        .field("name", &StuntRecord::name)
        .field("progress", &StuntRecord::progress);
    eng::registerType<StuntDetect>("StuntDetect")
        .field("tr", &StuntDetect::tr)
        .field("rb", &StuntDetect::rb)
        .field("vp", &StuntDetect::vp)
        .field("score", &StuntDetect::score)
        .field("stunts", &StuntDetect::stunts)
        .field("doneStunts", &StuntDetect::doneStunts)
        .field("drifting", &StuntDetect::drifting)
        .field("driftDist", &StuntDetect::driftDist)
        .field("driftScore", &StuntDetect::driftScore)
        .field("endDriftTime", &StuntDetect::endDriftTime)
        .field("jumpDist", &StuntDetect::jumpDist)
        .field("jumpTime", &StuntDetect::jumpTime)
        .field("jumpStart", &StuntDetect::jumpStart)
        .field("detectDrift", &StuntDetect::detectDrift)
        .field("detectJump", &StuntDetect::detectJump)
        .field("detectFlips", &StuntDetect::detectFlips)
        .field("driftString", &StuntDetect::driftString)
        .field("jumpString", &StuntDetect::jumpString)
        .field("flipString", &StuntDetect::flipString)
        .field("stuntString", &StuntDetect::stuntString)
        .field("engine", &StuntDetect::engine);
}

}  // namespace game
