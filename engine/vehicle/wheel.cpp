/*
 * Simulates one wheel in two passes per physics step. The suspension pass turns a ray hit into a
 * load and stores the contact's point, normal and relative velocity; the tyre pass turns those,
 * with drive and brake torque, into spin and grip forces. Suspension must be done for all wheels
 * first, because the tyre pass divides this wheel's load by the step's totalLoad. Pushes on the
 * car gather in VehicleStep, while lateUpdate only places the visual from the stored state.
 */
#include "engine/vehicle/wheel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng {

namespace {
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * kPi);
constexpr float kSlipReference = 10.0f;  // m/s of slip per unit of slip dependence
}  // namespace

float Wheel::compression() const {
    // The second test also guards the division below. With 0.16 m extended of 0.3 m travel the
    // result is about 0.47.
    if (!grounded_ || suspensionDistance <= 0) return 0;
    return clamp01(1.0f - extension_ / suspensionDistance);
}

float Wheel::rpm() const { return omega_ * kRadPerSecToRpm; }

// The car the wheel hangs on: its body's object (a car may sit inside a larger hierarchy).
static const Transform& carOf(const Wheel& w) {
    Rigidbody* rb = w.gameObject().getComponentInParent<Rigidbody>();
    return rb ? rb->transform() : *w.transform().root();
}

Vec3 Wheel::hubPosition() const {
    Vec3 up = carOf(*this).rotation() * Vec3::up();
    float ext = grounded_ ? extension_ : suspensionDistance;
    return transform().position() - up * ext;
}

void Wheel::resetState() {
    // The steering angle and the visual spin are left as they are.
    grounded_ = false;
    extension_ = suspensionDistance;
    load_ = 0;
    omega_ = 0;
    feedbackRpm_ = 0;
    forwardSlip_ = sidewaysSlip_ = 0;
    contact_.reset();
    groundBody_.reset();
}

void Wheel::roll(float groundSpeed, float dt) {
    omega_ = groundSpeed / std::max(0.05f, radius);
    feedbackRpm_ = rpm();
    forwardSlip_ = sidewaysSlip_ = 0;
    spin_ += omega_ * dt * kRad2Deg;
    if (!(std::fabs(spin_) < 360.0f)) spin_ = std::fmod(spin_, 360.0f);
}

RaycastQuery Wheel::suspensionQuery(const VehicleStep& s) const {
    RaycastQuery q;
    q.origin = transform().position();
    q.direction = -s.up;
    q.maxDistance = suspensionDistance + radius;
    q.layerMask = s.groundLayers;
    q.ignoreBody = s.body;
    return q;
}

void Wheel::simulateSuspension(VehicleStep& s) {
    RaycastHit hit;
    bool found = s.world->raycast(suspensionQuery(s), hit);
    simulateSuspension(s, found ? &hit : nullptr);
}

void Wheel::simulateSuspension(VehicleStep& s, const RaycastHit* groundHit) {
    grounded_ = groundHit != nullptr;
    if (!grounded_) {
        extension_ = suspensionDistance;
        load_ = 0;
        contact_.reset();
        groundBody_.reset();
        return;
    }
    const RaycastHit& hit = *groundHit;
    extension_ = clamp(hit.distance - radius, 0.0f, suspensionDistance);
    float compressed = suspensionDistance - extension_;
    float bottomedOut = std::max(0.0f, radius - hit.distance);  // the ground is inside the tyre
    point_ = hit.point;
    normal_ = hit.normal;
    contact_.reset(hit.collider);
    // Only a dynamic body in the world is pushed back, but groundBody_ and the relative velocity
    // below use any body that was hit, so a wheel on a moving kinematic platform follows its
    // motion.
    Rigidbody* ground = hit.rigidbody && !hit.rigidbody->isKinematic() && hit.rigidbody->inWorld() ? hit.rigidbody : nullptr;
    groundBody_.reset(hit.rigidbody);
    Vec3 rel = s.body->getPointVelocity(point_) - (hit.rigidbody ? hit.rigidbody->getPointVelocity(point_) : Vec3{});
    contactVelocity_ = rel;
    float closing = -dot(rel, s.up);
    // The last term is a ten times stiffer spring for ground inside the tyre. With the defaults
    // and no closing speed, a hit at 0.5 m compresses 0.14 m and gives 4900 N; a hit at 0.3 m
    // gives 10500 + 14000 = 24500 N.
    float f = spring * compressed + damper * closing + spring * 10.0f * bottomedOut;
    // A surface seen at a grazing angle carries less.
    f *= clamp01(dot(normal_, s.up) * 1.5f);
    // Fast extension can make the damper outweigh the spring; the floor keeps the ground from
    // pulling the car down.
    load_ = std::max(0.0f, f);
    if (load_ <= 0) return;
    s.push(s.up * load_, point_);
    if (ground) ground->addForceAtPosition(-s.up * load_, point_);
}

void Wheel::simulateTyre(VehicleStep& s, float driveTorque, float brakeNow) {
    float dt = s.dt;
    float inertia = std::max(0.05f, 0.5f * mass * radius * radius);
    // Spin up from the drivetrain, then brakes and rolling resistance slow the spin (never past 0).
    omega_ += driveTorque * dt / inertia;
    // Torque expressed as the spin it can remove in this step. If that is at least the present
    // spin, the wheel stops dead instead of reversing.
    float resist = (brakeNow + (grounded_ ? rollingResistance : 1.0f)) * dt / inertia;
    if (std::fabs(omega_) <= resist)
        omega_ = 0;
    else
        omega_ -= omega_ > 0 ? resist : -resist;

    if (!grounded_ || load_ <= 0) {
        forwardSlip_ = sidewaysSlip_ = 0;
        feedbackRpm_ = rpm();
        spin_ += omega_ * dt * kRad2Deg;
        return;
    }
    Vec3 n = normal_;
    // The nose turned about the car's up axis by the steering angle.
    if (steerAngle_ != trigAngle_) {
        trigAngle_ = steerAngle_;
        cosSteer_ = std::cos(steerAngle_ * kDeg2Rad);
        sinSteer_ = std::sin(steerAngle_ * kDeg2Rad);
    }
    Vec3 steered = s.forward * cosSteer_ + s.right * sinSteer_;
    Vec3 f = projectOnPlane(steered, n).normalized();
    // A unit vector has squared length 1, so less than 0.5 means the nose points along the normal
    // and the projection left no direction.
    if (f.sqrLength() < 0.5f) f = s.forward;
    Vec3 side = cross(n, f);
    Rigidbody* ground = groundBody_.get();
    const Vec3& v = contactVelocity_;
    // Gravity's pull along the ground during this step is countered too, so a parked car holds
    // still on a slope.
    float vf = dot(v, f) + dot(s.gravity, f) * dt;
    float vs = dot(v, side) + dot(s.gravity, side) * dt;

    float share = s.totalLoad > 0 ? load_ / s.totalLoad : 0.25f;
    // The part of the car's mass this wheel has to move, by its share of the load. The floor of 1
    // keeps the divisions below finite.
    float massShare = std::max(1.0f, s.body->mass() * share);

    float muX = forwardFriction * frictionUnit;
    float muY = sidewaysFriction * frictionUnit;
    bool fwdDepends = slipDependence == SlipDependence::Dependent || slipDependence == SlipDependence::Forward;
    bool sideDepends = slipDependence == SlipDependence::Dependent || slipDependence == SlipDependence::Sideways;
    if (fwdDepends) muX /= 1.0f + forwardSlipDependence * std::fabs(vs) / kSlipReference;
    // forwardSlip_ still holds the previous step's value here, while vs is current. A slip of 10
    // m/s with a dependence of 2 divides the grip by 3.
    if (sideDepends) muY /= 1.0f + sidewaysSlipDependence * std::fabs(forwardSlip_) / kSlipReference;
    auto slide = [&](float slip) {
        return 1.0f - (1.0f - slideFriction) * std::min(1.0f, std::fabs(slip) / std::max(0.01f, slideSlipSpeed));
    };
    muX *= slide(forwardSlip_);
    muY *= slide(vs);

    // Rolling: the impulse that makes tread and ground speeds meet, shared between the wheel's
    // spin and the car, limited by grip.
    float limitX = std::max(0.0f, muX) * load_ * dt;
    // Slip change per unit of impulse, from wheel and car together. With radius 0.34, inertia
    // 1.156 and a mass share of 300 kg it is about 0.103, so 1 m/s of slip needs about 9.7 N s:
    // the tread gives up 0.97 m/s and the car gains 0.03.
    float denom = radius * radius / inertia + 1.0f / massShare;
    float px = clamp((omega_ * radius - vf) / denom, -limitX, limitX);
    omega_ -= px * radius / inertia;
    // Sideways: the impulse that stops the contact sliding, limited by grip.
    float limitY = std::max(0.0f, muY) * load_ * dt;
    float py = clamp(-vs * massShare, -limitY, limitY);

    // What remains after the impulse, so it is about zero when grip was enough; the sideways slip
    // is the speed before its impulse.
    forwardSlip_ = omega_ * radius - (vf + px / massShare);
    sidewaysSlip_ = vs;
    float groundRpm = (vf + px / massShare) / radius * kRadPerSecToRpm;
    // A spin of 1000 RPM over ground rolling at 400 reports 700 with a bias of 0.5.
    feedbackRpm_ = rpm() + (groundRpm - rpm()) * clamp01(feedbackRpmBias);
    spin_ += omega_ * dt * kRad2Deg;

    Vec3 force = (f * px + side * py) / dt;
    s.push(force, point_);
    if (ground && !ground->isKinematic()) ground->addForceAtPosition(-force, point_);
}

void Wheel::lateUpdate() {
    GameObject* v = visual.get();
    if (!v) return;
    Quat carRot = carOf(*this).rotation();
    v->transform().setPosition(hubPosition());
    // Rightmost turns apply first: the wheel spins about its axle, is then steered, and then
    // follows the car.
    v->transform().setRotation(carRot * Quat::euler(0, steerAngle_, 0) * Quat::euler(std::fmod(spin_, 360.0f), 0, 0));
}

}  // namespace eng
