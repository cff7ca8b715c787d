/*
 * Turns the driver's inputs into forces on the car's body, once per physics step. The setters only
 * store limited values; prePhysicsStep reads them, settles direction and steering, asks the engine
 * for torque, runs suspension and then tyres, and ends with the assists and the gearbox. A
 * VehicleStep built from the body's state carries shared data from one part to the next, so the
 * order of these calls matters. onEnable finds the parts and registers with the physics world,
 * onDisable takes that back. After the step, postPhysicsStep hands the new velocity to the drift
 * assist.
 */
#include "engine/vehicle/vehicle_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/air_control.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/transmission.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/wheel.hpp"

namespace eng {

namespace {
constexpr float kReversingSpeed = 1.0f;  // m/s backwards that counts as reversing
constexpr float kDirectDriveRatio = 8.0f;  // engine without a transmission
// NaN and infinity both count as a released control, so an infinite steer value gives 0 and not
// full lock.
float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

void VehicleController::setSteerInput(float v) { steer_ = clamp(finiteOr0(v), -1.0f, 1.0f); }
void VehicleController::setAccelInput(float v) { accel_ = clamp01(finiteOr0(v)); }
void VehicleController::setBrakeInput(float v) { brake_ = clamp01(finiteOr0(v)); }
void VehicleController::setEbrakeInput(float v) { ebrake_ = clamp01(finiteOr0(v)); }
void VehicleController::setYawInput(float v) { yaw_ = clamp(finiteOr0(v), -1.0f, 1.0f); }
void VehicleController::setPitchInput(float v) { pitch_ = clamp(finiteOr0(v), -1.0f, 1.0f); }

// Until refreshParts has filled body_, or once that body is gone, the component is looked up
// afresh.
Rigidbody* VehicleController::body() const { return body_ ? body_.get() : gameObject().getComponent<Rigidbody>(); }
VehicleEngine* VehicleController::engine() const { return engine_.get(); }
VehicleTransmission* VehicleController::transmission() const { return transmission_.get(); }

Vec3 VehicleController::velocity() const {
    Rigidbody* rb = body();
    return rb ? rb->velocity() : Vec3{};
}
Vec3 VehicleController::localVelocity() const { return transform().rotation().inverse() * velocity(); }
float VehicleController::speed() const { return velocity().length(); }

void VehicleController::refreshParts() {
    GameObject& o = gameObject();
    body_.reset(o.getComponent<Rigidbody>());
    engine_.reset(o.getComponentInChildren<VehicleEngine>(true));
    transmission_.reset(o.getComponentInChildren<VehicleTransmission>(true));
    drift_.reset(o.getComponent<DriftAssist>());
    air_.reset(o.getComponent<AirControl>());
    bool any = false;
    // One live reference is enough to keep the list in the order it was given; only a list that is
    // empty or all dead is refilled from the children.
    for (auto& w : wheels) any = any || static_cast<bool>(w);
    if (!any) {
        wheels.clear();
        for (Wheel* w : o.getComponentsInChildren<Wheel>(true)) wheels.emplace_back(w);
    }
}

void VehicleController::awake() { refreshParts(); }

namespace {
std::uint64_t g_enableCount = 0;
std::vector<Ref<VehicleController>>& enabledList() {
    static std::vector<Ref<VehicleController>> list;
    return list;
}
}  // namespace

const std::vector<Ref<VehicleController>>& VehicleController::enabledControllers() { return enabledList(); }
std::uint64_t VehicleController::enableCount() { return g_enableCount; }

void VehicleController::onEnable() {
    refreshParts();
    PhysicsWorld& w = PhysicsWorld::current();
    // Remembered so that onDisable leaves the same world that was joined here, whatever current()
    // returns by then.
    world_.reset(&w);
    w.addStepListener(this, this);
    grounded_ = 0;
    ++g_enableCount;
    auto& list = enabledList();
    if (std::none_of(list.begin(), list.end(), [&](const Ref<VehicleController>& r) { return r.get() == this; }))
        list.emplace_back(this);
}

void VehicleController::onDisable() {
    auto& list = enabledList();
    // References to controllers that no longer exist are swept out along with this one.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<VehicleController>& r) { return !r || r.get() == this; }),
               list.end());
    if (PhysicsWorld* w = world_.get()) w->removeStepListener(this);
    for (auto& w : wheels)
        if (w) w->resetState();
    grounded_ = 0;
}

void VehicleController::onCollisionEnter(Collision& c) {
    if (c.gameObject && !groundName.empty() && c.gameObject->name() == groundName)
        collided = false;
    else
        collided = true;
    // A softer hit does not clear the flag, so an earlier crash stays visible until its consumer
    // resets it.
    if (c.impactSpeed() >= crashImpactSpeed) crashing = true;
}

void VehicleController::prePhysicsStep(float dt) {
    Rigidbody* rb = body_.get();
    PhysicsWorld* world = world_.get();
    if (!rb || !world || !rb->inWorld() || rb->isKinematic()) {
        // Clearing the count keeps groundedWheels() and postPhysicsStep from acting on contacts of
        // an earlier step.
        grounded_ = 0;
        return;
    }
    rb->wakeUp();
    VehicleStep s;
    s.dt = dt;
    s.world = world;
    s.body = rb;
    s.vehicle = this;
    s.groundLayers = static_cast<LayerMask>(groundLayers);
    s.gravity = world->gravity();
    Quat rot = rb->rotation();
    s.up = rot * Vec3::up();
    s.forward = rot * Vec3::forward();
    s.right = rot * Vec3::right();
    s.velocity = rb->velocity();
    s.localVelocity = rot.inverse() * s.velocity;
    s.speed = s.velocity.length();
    s.centreOfMass = rb->worldCenterOfMass();
    s.steer = steer_;
    float forwardSpeed = s.localVelocity.z;

    // Brake as reverse: held at a standstill it drives backwards; the accelerator then brakes.
    VehicleTransmission* trans = transmission_.get();
    if (brakeIsReverse) {
        // With the brake held at 5 m/s the car brakes; once it drops below 1 m/s the mode flips
        // and the same pedal becomes the throttle. Leaving needs the accelerator and a backward
        // speed under 1 m/s, so until then the accelerator slows the car. Pedals at or below 0.1
        // switch nothing.
        if (!reverseMode_ && brake_ > 0.1f && accel_ < 0.1f && forwardSpeed < 1.0f)
            reverseMode_ = true;
        else if (reverseMode_ && accel_ > 0.1f && forwardSpeed > -1.0f)
            reverseMode_ = false;
    } else {
        reverseMode_ = false;
    }
    // (Without brakeIsReverse, a reverse gear put in by hand makes the accelerator drive backwards.)
    float throttle = reverseMode_ ? brake_ : accel_;
    float brake = reverseMode_ ? accel_ : brake_;
    s.throttle = throttle;
    s.brake = brake;
    s.handbrake = ebrake_;
    s.reverseMode = reverseMode_;

    // Steering: the lock narrows with speed; the wheels turn at a limited rate.
    float fall = clamp01(s.speed / std::max(1.0f, steerFalloffSpeed));
    // With the default values, 15 m/s is halfway to the falloff speed: 35 + (9 - 35) * 0.5 gives a
    // lock of 22 degrees.
    float lock = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * fall;
    float target = skidSteering ? 0.0f : steer_ * lock;
    DriftAssist* drift = drift_.get();
    if (drift && drift->isActiveAndEnabled()) target = drift->adjustSteer(s, target, lock);
    // The defaults allow 4 * 35 * 2 = 280 degrees per second, so going from centre to full lock
    // takes an eighth of a second.
    steerAngle_ = moveTowards(steerAngle_, target, steerRate * maxSteerAngle * 2.0f * dt);

    // Drivetrain.
    float sumDrive = 0, wheelRpm = 0, groundRpm = 0;
    for (auto& w : wheels)
        if (Wheel* wh = w.get(); wh && wh->driveFactor > 0) {
            sumDrive += wh->driveFactor;
            wheelRpm += wh->feedbackRpm() * wh->driveFactor;
            // A wheel on the ground counts with the speed of the car, not its own spin, so
            // wheelspin does not reach the gearbox through this average. At 10 m/s a 0.35 m wheel
            // gives about 273 rpm. Wheels in the air use their real rpm.
            groundRpm += (wh->grounded() ? forwardSpeed / std::max(0.05f, wh->radius) * 60.0f / (2.0f * kPi) : wh->rpm()) *
                         wh->driveFactor;
        }
    if (sumDrive > 0) {
        wheelRpm /= sumDrive;
        groundRpm /= sumDrive;
    }
    float driveTorque = 0;
    VehicleEngine* eng = engine_.get();
    // The sign of the ratio carries the direction: a negative one turns positive engine torque
    // into backward drive.
    float ratio = trans ? trans->ratio() : (reverseMode_ ? -kDirectDriveRatio : kDirectDriveRatio);
    // No drive while the clutch is open, or while the gearbox has yet to follow a change of
    // direction asked for with the brake pedal.
    bool coupled = !(trans && (trans->shifting() || (brakeIsReverse && reverseMode_ != trans->inReverse())));
    if (eng) {
        // Called even when uncoupled, because the engine then revs freely towards the throttle and
        // returns no torque.
        float crank = eng->simulate(throttle, ratio, wheelRpm, coupled, dt);
        if (coupled) driveTorque = crank * ratio * (trans ? trans->efficiency : 0.9f);
    }
    throttle_ = throttle;

    // Suspension for all wheels first: the tyres share the car's mass by load.
    s.totalLoad = 0;
    s.grounded = 0;
    // Every wheel's ray in one group query: one broad-phase walk per car instead of one per wheel.
    constexpr int kGroup = 8;
    RaycastQuery queries[kGroup];
    RaycastHit hits[kGroup];
    bool found[kGroup];
    Wheel* grouped[kGroup];
    int n = 0;
    for (auto& w : wheels)
        if (Wheel* wh = w.get()) {
            wh->setSteerAngle(steerAngle_ * wh->steerFactor);
            // Wheels beyond the eighth do not fit the fixed arrays and run their suspension at
            // once, outside the group query.
            if (n < kGroup) {
                grouped[n] = wh;
                queries[n++] = wh->suspensionQuery(s);
            } else {
                wh->simulateSuspension(s);
            }
        }
    world->raycastGroup(queries, hits, found, n);
    // A null hit tells the wheel that its ray found nothing.
    for (int i = 0; i < n; ++i) grouped[i]->simulateSuspension(s, found[i] ? &hits[i] : nullptr);
    for (auto& w : wheels)
        if (Wheel* wh = w.get(); wh && wh->grounded()) {
            ++s.grounded;
            s.totalLoad += wh->load();
        }
    for (auto& w : wheels)
        if (Wheel* wh = w.get()) {
            // Each driven wheel gets its share by driveFactor: 1440 Nm over two wheels of factor 1
            // is 720 Nm each. Without driven wheels the division is skipped.
            float t = sumDrive > 0 ? driveTorque * wh->driveFactor / sumDrive : 0.0f;
            if (tractionControl > 0 && wh->grounded() && t != 0) {
                float cap = wh->forwardFriction * wh->frictionUnit * wh->load() * wh->radius;
                // At a setting of 1 the cap is exactly friction force times radius; at 0.5 it is
                // 2.5 times that, and near 0 it approaches four times.
                cap *= 1.0f + 3.0f * (1.0f - clamp01(tractionControl));
                t = clamp(t, -cap, cap);
            }
            if (skidSteering) {
                Vec3 local = transform().inverseTransformPoint(wh->transform().position());
                // Steering right adds forward torque on the left wheels (negative x) and backward
                // torque on the right ones, which turns the nose right.
                t += steer_ * skidSteerTorque * (local.x < 0 ? 1.0f : -1.0f);
            }
            float b = brake * wh->brakeTorque + ebrake_ * wh->handbrakeTorque;
            wh->simulateTyre(s, t, b);
        }
    // Applied only after the last tyre has run, since the wheels share this one step record.
    if (s.force.sqrLength() > 0 || s.torque.sqrLength() > 0) {
        rb->addForce(s.force);
        rb->addTorque(s.torque);
    }
    grounded_ = s.grounded;
    // forwardSpeed was read at the start of the step, before any of the forces above.
    reversing = grounded_ > 0 && forwardSpeed < -kReversingSpeed;

    // Air drag against the motion, downforce with forward speed.
    if (airDrag > 0) rb->addForce(-s.velocity * (s.speed * airDrag));
    // Squaring makes 30 m/s give 0.15 * 900 = 135 N by default, and rolling backwards presses down
    // just the same.
    if (aeroDownforce > 0 && grounded_ > 0) rb->addForce(-s.up * (forwardSpeed * forwardSpeed * aeroDownforce));

    // Boost pushes along the nose, on the ground or in the air.
    if (eng && eng->updateBoost(boostButton_, dt)) rb->addForce(s.forward * eng->boostAcceleration, ForceMode::Acceleration);

    if (drift && drift->isActiveAndEnabled()) drift->apply(s);
    if (AirControl* air = air_.get(); air && air->isActiveAndEnabled()) air->apply(s, yaw_, pitch_);

    // The gearbox runs last, so a gear it picks here changes the ratio from the next step on. It
    // also sees this step's grounded count.
    if (trans) {
        DrivetrainState d;
        d.engineRpm = eng ? eng->rpm() : 0;
        d.idleRpm = eng ? eng->idleRpm : 0;
        d.maxRpm = eng ? eng->maxRpm : 1;
        d.wheelRpm = groundRpm;
        d.forwardSpeed = forwardSpeed;
        d.throttle = throttle;
        d.reverseRequested = reverseMode_;
        d.airborne = grounded_ == 0;
        trans->simulate(d, dt);
    }
}

void VehicleController::postPhysicsStep(float dt) {
    DriftAssist* drift = drift_.get();
    Rigidbody* rb = body_.get();
    if (!drift || !drift->isActiveAndEnabled() || !rb || !rb->inWorld() || grounded_ == 0) return;
    // The step has changed the body's motion, so orientation and velocity are read again. Only the
    // fields set below are filled; pedals, wheel loads and the world are not, and limitAngle must
    // not count on them.
    VehicleStep s;
    s.dt = dt;
    s.body = rb;
    s.vehicle = this;
    Quat rot = rb->rotation();
    s.up = rot * Vec3::up();
    s.forward = rot * Vec3::forward();
    s.right = rot * Vec3::right();
    s.velocity = rb->velocity();
    s.speed = s.velocity.length();
    s.localVelocity = rot.inverse() * s.velocity;
    s.reverseMode = reverseMode_;
    s.grounded = grounded_;
    drift->limitAngle(s);
}

}  // namespace eng
