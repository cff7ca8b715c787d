#pragma once
// A chase camera: it moves its own object behind and above its target, smoothly, after each
// frame's updates. With stayFlat it follows only the target's heading (a level horizon);
// otherwise it follows the target's full orientation.
//
// It shakes a little when the target's speed changes sharply within a frame (a landing, a hit),
// and widens the field of view of the camera on its object while the target's boost burns or it
// runs fast (the camera is found by its registered type, so this layer needs no renderer).
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

class FieldInfo;
class GameObject;
class Rigidbody;
class VehicleController;

class CameraRig : public Component {
public:
    Ref<GameObject> target;
    float distance = 5.5f;      // behind the target
    float height = 2.0f;        // above the target
    float lookHeight = 0.8f;    // the point looked at, above the target
    float followSpeed = 6;      // 1/s
    float turnSpeed = 8;        // 1/s
    bool stayFlat = true;
    float shakeAmount = 0.25f;      // metres of shake at full strength; 0 turns it off
    float boostFieldOfView = 12;    // degrees added at boost speed; 0 turns it off

    // Jumps to the resting place behind the target (no smoothing), e.g. after a new target.
    void initialize();
    void lateUpdate() override;
    // Adds shake (0..1 of full strength), e.g. for an explosion the game sets off.
    void shake(float strength);
    float shakeLevel() const { return trauma_; }

private:
    void desired(Vec3& pos, Quat& rot) const;
    void updateFieldOfView(float dt);
    // The target's body and car, looked up again when the target changes or they go.
    void findTargetParts();
    const GameObject* partsOf_ = nullptr;
    Ref<Rigidbody> body_;
    Ref<VehicleController> car_;
    // The camera on this object and its field-of-view field, found once.
    Ref<Component> camera_;
    const FieldInfo* fov_ = nullptr;
    Vec3 smoothPos_;
    Quat smoothRot_;
    bool placed_ = false;
    Vec3 lastVelocity_;
    bool velocityKnown_ = false;
    float trauma_ = 0;
    float shakeTime_ = 0;
    float baseFov_ = -1;
    float widen_ = 0;
};

}  // namespace eng
