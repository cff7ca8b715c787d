#pragma once
// A spring pad: it rises to a local height of 0.25, sinks to -0.311, pauses `frequency` seconds at
// the bottom and rises again, one step per frame. Its solid box is on only while it rises, so a
// car standing on it is thrown up and the sinking pad does not pull it back down. Whatever enters
// its trigger volume gets a small upward push besides.
#include "engine/core/api.hpp"

namespace eng {
class BoxCollider;
class Collider;
}  // namespace eng

namespace game {

class box_out : public eng::Component {
public:
    static constexpr float kTop = 0.25f;
    static constexpr float kBottom = -0.311f;
    static constexpr float kTriggerLift = 70;

    float launchSpeed = 0;    // (scene) local units per second, rising
    float compressSpeed = 0;  // (scene) local units per second, sinking
    float frequency = 0;      // (scene) pause at the bottom, seconds

    // The solid box switched on and off: the first box collider on the pad that is no trigger.
    eng::BoxCollider* box() const { return box_.get(); }

    void awake() override;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();

private:
    eng::Routine cycle();
    void setBox(bool on);
    float height() const;
    void setHeight(float y);

    eng::Ref<eng::BoxCollider> box_;
    float counter_ = 0;
};

}  // namespace game
