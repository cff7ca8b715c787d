#include "engine/vehicle/camera_rig.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_engine.hpp"

namespace eng {

namespace {
constexpr float kShakeFromDeltaV = 4.0f;  // m/s of speed change within a frame before it shakes
constexpr float kShakeDecay = 1.6f;       // of full strength per second
constexpr float kWidenRate = 3.0f;        // 1/s
constexpr float kFastSpeed = 22.0f, kTopSpeed = 45.0f;  // m/s: the view starts widening, is fully wide

// The field of view of the camera component on `o`, read or written by its registered name.
const FieldInfo* cameraFov(GameObject& o, Component*& cam) {
    const TypeInfo* camera = registry().find("Camera");
    if (!camera || !camera->isInstance) return nullptr;
    for (const auto& c : o.components())
        if (camera->isInstance(c.get())) {
            cam = c.get();
            return camera->field("fieldOfView");
        }
    return nullptr;
}
}  // namespace

void CameraRig::desired(Vec3& pos, Quat& rot) const {
    Transform& t = target->transform();
    Vec3 worldUp = VehicleController::worldUp();
    Vec3 up = stayFlat ? worldUp : t.up();
    Vec3 back = stayFlat ? projectOnPlane(t.forward(), worldUp).normalized() : t.forward();
    if (back.sqrLength() < 0.5f) back = projectOnPlane(t.up(), worldUp).normalized();  // nose straight up or down
    if (back.sqrLength() < 0.5f) back = Vec3::forward();
    pos = t.position() - back * distance + up * height;
    Vec3 look = t.position() + up * lookHeight - pos;
    rot = look.sqrLength() > 1e-6f ? Quat::lookRotation(look, up) : transform().rotation();
}

void CameraRig::initialize() {
    if (!target) return;
    desired(smoothPos_, smoothRot_);
    placed_ = true;
    velocityKnown_ = false;
    trauma_ = 0;
    transform().setPositionAndRotation(smoothPos_, smoothRot_);
}

void CameraRig::shake(float strength) {
    if (std::isfinite(strength)) trauma_ = clamp01(trauma_ + strength);
}

void CameraRig::findTargetParts() {
    GameObject* t = target.get();
    // Found both: kept while the target stays (a target without a car is looked at each frame).
    if (t == partsOf_ && body_ && car_) return;
    partsOf_ = t;
    body_.reset(t ? t->getComponentInParent<Rigidbody>() : nullptr);
    car_.reset(t ? t->getComponentInParent<VehicleController>() : nullptr);
}

void CameraRig::updateFieldOfView(float dt) {
    Component* cam = camera_.get();
    if (!cam || !fov_) {
        cam = nullptr;
        fov_ = cameraFov(gameObject(), cam);
        camera_.reset(cam);
    }
    const FieldInfo* fov = fov_;
    if (!fov || !cam) return;
    float current = 60;
    if (Value v = fov->get(cam); v.as<float>()) current = *v.as<float>();
    // The scene's own angle is what the camera had before the rig first widened it.
    if (baseFov_ < 0) baseFov_ = current;
    float want = 0;
    if (Rigidbody* body = body_.get()) {
        float speed = body->velocity().length();
        want = clamp01((speed - kFastSpeed) / (kTopSpeed - kFastSpeed));
    }
    if (VehicleController* car = car_.get())
        if (VehicleEngine* engine = car->engine(); engine && engine->boosting()) want = 1;
    widen_ += (want - widen_) * (1.0f - std::exp(-kWidenRate * dt));
    fov->set(cam, Value(baseFov_ + boostFieldOfView * widen_));
}

void CameraRig::lateUpdate() {
    if (!target) return;
    float dt = Time::deltaTime();
    if (dt <= 0) return;
    Transform& me = transform();
    if (!placed_) {
        smoothPos_ = me.position();
        smoothRot_ = me.rotation();
        placed_ = true;
    }
    Vec3 p;
    Quat r;
    desired(p, r);
    float kp = 1.0f - std::exp(-followSpeed * dt);
    float kr = 1.0f - std::exp(-turnSpeed * dt);
    smoothPos_ = lerp(smoothPos_, p, kp);
    smoothRot_ = slerp(smoothRot_, r, kr);

    // Landings and hits: a sharp change of the target's velocity within one frame.
    findTargetParts();
    if (Rigidbody* body = body_.get()) {
        Vec3 v = body->velocity();
        if (velocityKnown_) {
            float dv = (v - lastVelocity_).length();
            if (dv > kShakeFromDeltaV) shake((dv - kShakeFromDeltaV) * 0.08f);
        }
        lastVelocity_ = v;
        velocityKnown_ = true;
    }
    Vec3 offset;
    if (trauma_ > 0 && shakeAmount > 0) {
        shakeTime_ += dt;
        float k = trauma_ * trauma_ * shakeAmount;
        float t = shakeTime_ * 23.0f;
        offset = {std::sin(t * 1.1f) * std::cos(t * 0.37f), std::sin(t * 1.7f + 1.3f), std::sin(t * 0.9f + 2.1f) * 0.5f};
        offset *= k;
        trauma_ = std::max(0.0f, trauma_ - kShakeDecay * dt);
    }
    me.setPositionAndRotation(smoothPos_ + offset, smoothRot_);
    if (boostFieldOfView != 0) updateFieldOfView(dt);
}

}  // namespace eng
