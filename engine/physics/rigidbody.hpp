#pragma once
// A body simulated by the physics world. Its object's transform follows the body after each step;
// moving the transform from a script moves (teleports) the body. The body leaves the world when
// its object becomes inactive or is destroyed, and comes back at rest when it is active again.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_types.hpp"

namespace eng {

class PhysicsWorld;

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;
    // Bumped whenever a body is made, enabled, disabled, destroyed or deleted: colliders keep
    // their attached body until it moves.
    static std::uint64_t structureEpoch();

    float mass() const { return mass_; }
    void setMass(float m);
    // Linear and angular drag, per second (0: none). Velocity is scaled by 1 / (1 + dt * drag).
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // A kinematic body is moved by its transform only; forces do not act on it, but it pushes
    // dynamic bodies.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    // Swept collision tests for fast bodies (thin walls are not passed through).
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool on);
    float maxAngularVelocity = 50.0f;  // rad/s

    // Centre of mass in the object's local space. Automatic (the volume centroid of the colliders)
    // until set.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    bool automaticCenterOfMass() const { return autoCom_; }
    Vec3 worldCenterOfMass() const;
    // Principal moments of inertia (kg m^2) about the centre of mass, in local axes. Automatic
    // from the colliders until set.
    Vec3 inertiaTensor() const;
    void setInertiaTensor(const Vec3& diag);
    void resetInertiaTensor();

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // world axes, rad/s
    void setAngularVelocity(const Vec3& w);
    // Velocity of a world point moving with the body.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);

    Vec3 position() const;
    Quat rotation() const;
    // Moves the body (and its object) now; a kinematic body moves smoothly over the next step.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);

    bool isSleeping() const;
    void wakeUp();
    void sleep();
    bool inWorld() const { return proxy_ != nullptr; }

    // Physics layer internals.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    std::uint32_t physicsId() const { return id_; }
    void setPhysicsId(std::uint32_t id) { id_ = id; }
    Ref<PhysicsWorld> world_;
    void* proxy_ = nullptr;
    // Values kept while the body is out of the world.
    Vec3 pendingVelocity_{}, pendingAngularVelocity_{};
    Vec3 comLocal_{}, inertia_{};
    bool autoCom_ = true, autoInertia_ = true;

private:
    void changed();
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool continuous_ = false;
    std::uint32_t id_ = 0;
};

}  // namespace eng
