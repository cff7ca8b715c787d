/*
 * Front end to the Bullet body behind proxy_. Setters for mass, drag and the like store a value
 * and tell the world through changed(), while velocity and force calls write to Bullet directly
 * and wake the body. With no Bullet body, velocities go to the pending fields, forces are dropped
 * and settings stay in their members. onEnable joins the current world, onDisable and onDestroy
 * leave it, and these events also raise a counter shared by all bodies.
 */
#include "engine/physics/rigidbody.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/world_impl.hpp"

namespace eng {

using namespace physics_detail;

namespace {
// Null when there is no proxy or the proxy holds no Bullet body, so callers test the result before
// using it.
btRigidBody* bodyOf(const Rigidbody& b) {
    auto* bp = static_cast<BodyProxy*>(b.proxy_);
    return bp ? bp->rb.get() : nullptr;
}
}  // namespace

namespace {
std::uint64_t g_structureEpoch = 1;
}

std::uint64_t Rigidbody::structureEpoch() { return g_structureEpoch; }

Rigidbody::Rigidbody() { ++g_structureEpoch; }
Rigidbody::~Rigidbody() { ++g_structureEpoch; }

void Rigidbody::onEnable() {
    ++g_structureEpoch;
    PhysicsWorld& w = PhysicsWorld::current();
    world_.reset(&w);
    w.addBody(*this);
    // Cleared after addBody, so a velocity set while the body was out of the world can still be
    // read during that call.
    pendingVelocity_ = {};
    pendingAngularVelocity_ = {};
}

void Rigidbody::onDisable() {
    ++g_structureEpoch;
    if (PhysicsWorld* w = world_.get()) w->removeBody(*this);
    // Back in the world later, it starts at rest.
    pendingVelocity_ = {};
    pendingAngularVelocity_ = {};
}

void Rigidbody::onDestroy() {
    ++g_structureEpoch;
    // onDisable leaves world_ set, so a body destroyed after being disabled gets here with its
    // world and removeBody is called a second time; it has to accept a body that has already left.
    if (PhysicsWorld* w = world_.get()) w->removeBody(*this);
}

void Rigidbody::changed() {
    if (PhysicsWorld* w = world_.get())
        if (proxy_) w->bodyChanged(*this);
}

void Rigidbody::setMass(float m) {
    // Bullet treats mass 0 as a static body, hence the floor: -5 is stored as 0.0001, while NaN or
    // infinity becomes 1.
    m = std::max(1e-4f, std::isfinite(m) ? m : 1.0f);
    if (m == mass_) return;
    mass_ = m;
    changed();
}
void Rigidbody::setDrag(float d) {
    // Argument order matters: std::max returns its first argument when a comparison with NaN
    // fails, so NaN becomes 0 here.
    d = std::max(0.0f, d);
    if (d == drag_) return;
    drag_ = d;
    changed();
}
void Rigidbody::setAngularDrag(float d) {
    d = std::max(0.0f, d);
    if (d == angularDrag_) return;
    angularDrag_ = d;
    changed();
}
void Rigidbody::setUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    changed();
}
void Rigidbody::setKinematic(bool on) {
    if (on == kinematic_) return;
    kinematic_ = on;
    changed();
}
void Rigidbody::setContinuousCollision(bool on) {
    if (on == continuous_) return;
    continuous_ = on;
    changed();
}

Vec3 Rigidbody::centerOfMass() const { return comLocal_; }
void Rigidbody::setCenterOfMass(const Vec3& local) {
    autoCom_ = false;
    comLocal_ = local;
    changed();
}
void Rigidbody::resetCenterOfMass() {
    // comLocal_ is not recomputed here, so centerOfMass() returns the old point until other code
    // writes a new one.
    autoCom_ = true;
    changed();
}
Vec3 Rigidbody::worldCenterOfMass() const {
    if (btRigidBody* b = bodyOf(*this)) return fromBt(b->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * comLocal_;
}
Vec3 Rigidbody::inertiaTensor() const { return inertia_; }
void Rigidbody::setInertiaTensor(const Vec3& diag) {
    autoInertia_ = false;
    // Bullet reads a zero moment as an axis that cannot turn, so each one is kept above zero.
    inertia_ = {std::max(1e-6f, diag.x), std::max(1e-6f, diag.y), std::max(1e-6f, diag.z)};
    changed();
}
void Rigidbody::resetInertiaTensor() {
    autoInertia_ = true;
    changed();
}

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = bodyOf(*this)) return fromBt(b->getLinearVelocity());
    return pendingVelocity_;
}
void Rigidbody::setVelocity(const Vec3& v) {
    if (btRigidBody* b = bodyOf(*this)) {
        // In the world a kinematic body takes its motion from its transform, so the value is
        // dropped rather than stored.
        if (kinematic_) return;
        b->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body, so without this the new velocity would wait until
        // something else woke it.
        b->activate(true);
    } else {
        pendingVelocity_ = v;
    }
}
Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = bodyOf(*this)) return fromBt(b->getAngularVelocity());
    return pendingAngularVelocity_;
}
void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (btRigidBody* b = bodyOf(*this)) {
        if (kinematic_) return;
        b->setAngularVelocity(toBt(w));
        b->activate(true);
    } else {
        pendingAngularVelocity_ = w;
    }
}

Vec3 Rigidbody::getPointVelocity(const Vec3& p) const {
    btRigidBody* b = bodyOf(*this);
    // Rigid motion, v + w x r: at rest but turning at (0, 2, 0), a point at offset (1, 0, 0) moves
    // at (0, 0, -2).
    if (!b) return pendingVelocity_ + cross(pendingAngularVelocity_, p - worldCenterOfMass());
    // Despite its name, the Bullet call takes an offset from the centre of mass in world axes, so
    // no rotation is undone here.
    return fromBt(b->getVelocityInLocalPoint(toBt(p) - b->getCenterOfMassPosition()));
}

// Force and Acceleration add up in Bullet until the next step, while Impulse and VelocityChange
// alter the velocity at once. Acceleration is multiplied by the mass that Bullet later divides by:
// 2 on a mass of 1200 applies 2400 and gives 2 again.
void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    if (!b || kinematic_) return;
    btVector3 v = toBt(f);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(v); break;
        case ForceMode::Acceleration: b->applyCentralForce(v * mass_); break;
        case ForceMode::Impulse: b->applyCentralImpulse(v); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + v); break;
    }
    b->activate(true);
}

void Rigidbody::addRelativeForce(const Vec3& f, ForceMode mode) { addForce(rotation() * f, mode); }

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    if (!b || kinematic_) return;
    btVector3 v = toBt(f);
    // Bullet wants the lever arm from the centre of mass, not the world point; a force off that
    // centre also turns the body.
    btVector3 r = toBt(p) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(v, r); break;
        case ForceMode::Acceleration: b->applyForce(v * mass_, r); break;
        case ForceMode::Impulse: b->applyImpulse(v, r); break;
        // Scaling by mass makes the linear velocity change by exactly f; the change in spin still
        // depends on the inertia.
        case ForceMode::VelocityChange: b->applyImpulse(v * mass_, r); break;
    }
    b->activate(true);
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
    btRigidBody* b = bodyOf(*this);
    if (!b || kinematic_) return;
    btVector3 v = toBt(t);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(v); break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration: I_world * alpha.
            const btMatrix3x3& invI = b->getInvInertiaTensorWorld();
            // Bullet stores the inverse tensor, so it is inverted back: with an inverse moment of
            // 0.01, an acceleration of 3 needs torque 300.
            b->applyTorque(invI.inverse() * v);
            break;
        }
        case ForceMode::Impulse: b->applyTorqueImpulse(v); break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + v); break;
    }
    b->activate(true);
}

void Rigidbody::addRelativeTorque(const Vec3& t, ForceMode mode) { addTorque(rotation() * t, mode); }

Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }

void Rigidbody::movePosition(const Vec3& p) {
    transform().setPosition(p);
    // A dynamic body is synced at once so Bullet has the new pose on return; a kinematic one is
    // left for the next step, which moves it there smoothly.
    if (PhysicsWorld* w = world_.get())
        if (!kinematic_) w->syncTransforms();
}

void Rigidbody::moveRotation(const Quat& q) {
    transform().setRotation(q);
    if (PhysicsWorld* w = world_.get())
        if (!kinematic_) w->syncTransforms();
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = bodyOf(*this);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::wakeUp() {
    if (btRigidBody* b = bodyOf(*this)) b->activate(true);
}
void Rigidbody::sleep() {
    if (btRigidBody* b = bodyOf(*this))
        if (!kinematic_) {
            // Velocities are zeroed first, or the body would resume its old motion on waking.
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->setActivationState(ISLAND_SLEEPING);
        }
}

}  // namespace eng
