#pragma once
// Hammers, fans and spinners: each turns its own object in its local frame every frame, by
// degrees per second. The object is a kinematic body, so its colliders (on it or its children)
// sweep a car out of the way instead of passing through it.
#include "engine/core/api.hpp"

namespace game {

class RotatingHazard : public eng::Component {
public:
    void awake() override;
    void update() override;

protected:
    virtual eng::Vec3 degreesPerSecond() const = 0;
};

// Turns about its local x axis.
class HammerRotation : public RotatingHazard {
public:
    float speed = 0;  // (scene) degrees per second
    static void registerType();

protected:
    eng::Vec3 degreesPerSecond() const override { return eng::Vec3{1, 0, 0} * speed; }
};

// Turns about its local -z axis.
class FanRotation : public RotatingHazard {
public:
    float speed = 0;  // (scene) degrees per second
    static void registerType();

protected:
    eng::Vec3 degreesPerSecond() const override { return eng::Vec3{0, 0, -1} * speed; }
};

// Turns by `rotation_` degrees per second per axis, times `speed`.
class Spinner : public RotatingHazard {
public:
    float speed = 0;        // (scene) multiplier
    eng::Vec3 rotation_{};  // (scene) degrees per second per axis
    static void registerType();

protected:
    eng::Vec3 degreesPerSecond() const override { return rotation_ * speed; }
};

}  // namespace game
