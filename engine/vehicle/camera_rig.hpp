#pragma once
// A chase camera: it moves its own object behind and above its target, smoothly, after each
// frame's updates. With stayFlat it follows only the target's heading (a level horizon);
// otherwise it follows the target's full orientation.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

class GameObject;

class CameraRig : public Component {
public:
    Ref<GameObject> target;
    float distance = 5.5f;      // behind the target
    float height = 2.0f;        // above the target
    float lookHeight = 0.8f;    // the point looked at, above the target
    float followSpeed = 6;      // 1/s
    float turnSpeed = 8;        // 1/s
    bool stayFlat = true;

    // Jumps to the resting place behind the target (no smoothing), e.g. after a new target.
    void initialize();
    void lateUpdate() override;

private:
    void desired(Vec3& pos, Quat& rot) const;
};

}  // namespace eng
