#pragma once
// Two pushers. SpingBox kicks whatever drives into its trigger volume sideways, along the box's own
// right direction; Ballz pushes its own body along its current up direction every physics step.
// Both push with a continuous force for one step, so their effect scales with the body's mass.
#include "engine/core/api.hpp"

namespace eng {
class Collider;
class Rigidbody;
}  // namespace eng

namespace game {

class SpingBox : public eng::Component {
public:
    static constexpr float kKick = 80;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

class Ballz : public eng::Component {
public:
    float thrust = 0;             // (scene) force along the object's up direction
    eng::Ref<eng::Rigidbody> rb;  // the object's own body, fetched when first started

    void start() override;
    void fixedUpdate() override;
    static void registerType();
};

}  // namespace game
