/*
 * Swings a pivot between two angles: the trigger callbacks count the colliders inside and set the
 * direction, and fixedUpdate does the turning, one flagged axis after another. Each step comes
 * from nextAngle, which returns its input once the limit is reached. The angles written last are
 * kept, so that the wrapped value read back from the transform can be matched to the one the
 * limits are compared with. Until a tagged collider enters or leaves, direction keeps its scene
 * value.
 */
#include "game/objects/barrier_opening_script.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/kit.hpp"
#include "game/objects/hazard_body.hpp"

namespace game {

namespace {
constexpr const char* kOpenerTag = "Player";

// The same angle, 360 degrees apart or within float noise of the Euler round trip.
bool sameAngle(float a, float b) {
    // 359.9 and -0.1 lie about 360 apart; fmod leaves nearly 0 or nearly 360, and the shorter way
    // round is close to 0 in both cases.
    float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d) < 1e-3f;
}
}  // namespace

// The limit is tested before the step, so the result can pass it by less than d: from 89.5 with d
// = 1 and a limit of 90 it gives 90.5, and the next call returns 90.5 unchanged.
float BarrierOpeningScript::nextAngle(float a, float d, int direction, bool isReverse, float maxAngel, float minAngel) {
    if (!isReverse) {
        if (direction == 1 && a < maxAngel) return a + d;
        if (direction == -1 && a > minAngel) return a - d;
    } else {
        // Reversed, maxAngel is the lower end: with maxAngel -90 and minAngel 0, opening steps
        // down from 0.
        if (direction == 1 && a > maxAngel) return a - d;
        if (direction == -1 && a < minAngel) return a + d;
    }
    return a;
}

void BarrierOpeningScript::start() {
    if (barrierPivot) ensureKinematicBody(barrierPivot->gameObject());
}

void BarrierOpeningScript::fixedUpdate() {
    if (!barrierPivot) {
        if (!missingLogged_) eng::log::warn("BarrierOpeningScript on '", gameObject().name(), "' has no barrierPivot to turn");
        missingLogged_ = true;
        return;
    }
    if (direction != 1 && direction != -1) return;
    const bool axes[3] = {xAxis, yAxis, zAxis};
    const float d = eng::Time::deltaTime() * rotationSpeed;
    for (int i = 0; i < 3; ++i) {
        if (!axes[i]) continue;
        // Read afresh for each axis, since the previous axis may just have written the rotation.
        eng::Vec3 e = barrierPivot->localEulerAngles();
        float& a = i == 0 ? e.x : i == 1 ? e.y : e.z;
        // A reading that no longer matches the last write, for instance after other code turned
        // the pivot, is taken as it is.
        if (hasWritten_[i] && sameAngle(a, written_[i])) a = written_[i];
        float next = nextAngle(a, d, direction, isReverse, maxAngel, minAngel);
        if (next == a) continue;
        a = next;
        written_[i] = next;
        hasWritten_[i] = true;
        barrierPivot->setLocalEulerAngles(e);
    }
}

void BarrierOpeningScript::onTriggerEnter(eng::Collider& other) {
    if (!kit::rootTagged(&other.gameObject(), kOpenerTag)) return;
    ++inside_;
    direction = 1;
}

void BarrierOpeningScript::onTriggerExit(eng::Collider& other) {
    if (!kit::rootTagged(&other.gameObject(), kOpenerTag)) return;
    if (inside_ > 0) --inside_;
    if (inside_ == 0) direction = -1;
}

void BarrierOpeningScript::registerType() {
    eng::registerType<BarrierOpeningScript>("BarrierOpeningScript")
        .field("barrierPivot", &BarrierOpeningScript::barrierPivot)
        .field("xAxis", &BarrierOpeningScript::xAxis)
        .field("yAxis", &BarrierOpeningScript::yAxis)
        .field("zAxis", &BarrierOpeningScript::zAxis)
        .field("rotationSpeed", &BarrierOpeningScript::rotationSpeed)
        .field("maxAngel", &BarrierOpeningScript::maxAngel)
        .field("minAngel", &BarrierOpeningScript::minAngel)
        .field("direction", &BarrierOpeningScript::direction)
        .field("isReverse", &BarrierOpeningScript::isReverse);
}

}  // namespace game
