#include "engine/vehicle/camera_rig.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace eng {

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
    Vec3 p;
    Quat r;
    desired(p, r);
    transform().setPositionAndRotation(p, r);
}

void CameraRig::lateUpdate() {
    if (!target) return;
    float dt = Time::deltaTime();
    if (dt <= 0) return;
    Vec3 p;
    Quat r;
    desired(p, r);
    float kp = 1.0f - std::exp(-followSpeed * dt);
    float kr = 1.0f - std::exp(-turnSpeed * dt);
    Transform& me = transform();
    me.setPositionAndRotation(lerp(me.position(), p, kp), slerp(me.rotation(), r, kr));
}

}  // namespace eng
