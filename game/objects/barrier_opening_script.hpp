#pragma once
// A swinging barrier: while a body whose root is tagged "Player" is inside its trigger volume the
// pivot turns towards `maxAngel`, after it has left back towards `minAngel`, `rotationSpeed`
// degrees per second on each flagged local axis. With isReverse it opens by decreasing the angle.
#include "engine/core/api.hpp"

namespace eng {
class Collider;
class Transform;
}  // namespace eng

namespace game {

class BarrierOpeningScript : public eng::Component {
public:
    eng::Ref<eng::Transform> barrierPivot;  // (scene) the part that turns
    bool xAxis = false, yAxis = false, zAxis = false;
    float rotationSpeed = 0.1f;  // degrees per second
    float maxAngel = 90;         // open, degrees
    float minAngel = 0;          // closed, degrees
    int direction = 0;           // 1 opening, -1 closing, 0 at rest
    bool isReverse = false;

    // The next angle of one axis for one step of d degrees (the barrier's table).
    static float nextAngle(float a, float d, int direction, bool isReverse, float maxAngel, float minAngel);

    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    static void registerType();

private:
    int inside_ = 0;  // "Player" colliders in the volume: a car of several colliders counts once
    // The angle last written per axis, unwrapped. The engine reports 0 to 360, so a barrier that
    // closed a little past 0 would read 359.9 and swing on round; the written value says where it is.
    float written_[3] = {0, 0, 0};
    bool hasWritten_[3] = {false, false, false};
    bool missingLogged_ = false;
};

}  // namespace game
