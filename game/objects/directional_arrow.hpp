#pragma once
// The 3D guidance arrows: they turn toward the object tagged "PickUp", which the scorers and the
// level controllers pass from target to target. DirectionalArrowScript follows whatever the tag
// is on each frame; NewDirectionalArrow changes target only when it comes closer to one of the
// start-time targets than it has ever been.
#include <limits>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace game {

namespace arrow {
// Turns `self` toward `target` by the frame's share of `damping` (factor clamped to 0..1); a
// target at the arrow's own position leaves the rotation as it is.
void turnToward(eng::Transform& self, const eng::Transform& target, float damping, float dt);
// Shows or hides every mesh of `o` and its descendants.
void showMesh(eng::GameObject& o, bool shown);
// The object the arrows should follow now: the "PickUp" object, while the level has a controller.
eng::GameObject* currentPickUp();
}  // namespace arrow

class DirectionalArrowScript : public eng::Component {
public:
    // From this build index on (traffic levels, drift, free roam) the arrow is hidden; it turns on.
    static constexpr int kFirstHidden = 19;

    eng::Ref<eng::Transform> Target;
    float damping = 1;
    int _mScene = -1;  // build index of the scene it started in

    void CheckOnStatus(bool status);

    void start() override;
    void update() override;
    void lateUpdate() override;
    static void registerType();
};

class NewDirectionalArrow : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> targets;
    eng::Ref<eng::Transform> Target;
    float damping = 1;
    float minDistance = std::numeric_limits<float>::infinity();
    int i = 0;

    void start() override;
    void update() override;
    void lateUpdate() override;
    static void registerType();
};

}  // namespace game
