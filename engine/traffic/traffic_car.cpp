/*
 * Drives a car along a Lane in one of two modes: full physics steered through the
 * VehicleController, or a reduced mode in which a kinematic body is put straight onto the lane.
 * fixedUpdate() picks the mode each step: a far car goes reduced once settled() agrees, and
 * returns to physics when it is no longer far or was hit. The switch carries speed, ride height
 * and sideways offset into the reduced mode, and speed and turn rate back out. Both modes get
 * their target speed from allowedSpeed(). A wrecked or finished car stops driving until it is
 * enabled or placed again.
 */
#include "engine/traffic/traffic_car.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/traffic/lane.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/wheel.hpp"

namespace eng {

float TrafficCar::cruise() const {
    Lane* l = lane.get();
    if (cruiseSpeed > 0) return cruiseSpeed;
    return l ? l->speedLimit : 0.0f;
}

// The component is looked up until found, then cached. settled() and stepReduced() read the cache
// directly, so fixedUpdate() calls this before them.
VehicleController* TrafficCar::vehicle() const {
    if (!vehicle_) vehicle_.reset(gameObject().getComponent<VehicleController>());
    return vehicle_.get();
}

Rigidbody* TrafficCar::body() const {
    if (!body_) body_.reset(gameObject().getComponent<Rigidbody>());
    return body_.get();
}

void TrafficCar::onEnable() {
    wrecked_ = false;
    finished_ = false;
}

void TrafficCar::onDisable() {
    // Switched off (recycled): it comes back as a full car.
    if (reduced_)
        if (Rigidbody* rb = body()) rb->setKinematic(false);
    reduced_ = false;
    far_ = false;
}

// Only records the hit; the next fixedUpdate() takes a reduced car back to physics. The flag also
// keeps settled() false until place() clears it.
void TrafficCar::onCollisionEnter(Collision&) { hit_ = true; }

// A reduced car is moved by its transform, so its speed comes from the lane motion. Cars behind it
// read this in allowedSpeed().
Vec3 TrafficCar::velocity() const {
    if (reduced_) return heading_ * reducedSpeed_;
    Rigidbody* rb = body();
    return rb ? rb->velocity() : Vec3{};
}

namespace {
constexpr float kReducedAccel = 3;        // m/s^2 a reduced car speeds up with
constexpr float kSettledHeading = 8;      // degrees off its lane a car may be to go reduced
constexpr float kSettledLateral = 1.5f;   // m off its lane centre
constexpr float kLateralSettle = 0.5f;    // per second: a reduced car drifts back to the centre
}  // namespace

// Takes the chord between points half a car length behind and ahead, so the heading swings
// gradually through a corner instead of jumping at the waypoint. A 4 m car uses points 2 m either
// side; on an open lane they clamp at the ends. If the chord vanishes, the segment direction is
// used.
Vec3 TrafficCar::laneHeading(float s) const {
    Lane* l = lane.get();
    Vec3 up = VehicleController::worldUp();
    if (!l) return transform().forward();
    float half = std::max(1.0f, length * 0.5f);
    Vec3 d = projectOnPlane(l->pointAt(s + half) - l->pointAt(s - half), up);
    if (d.sqrLength() < 1e-6f) d = projectOnPlane(l->directionAt(s), up);
    d = d.normalized();
    return d.sqrLength() > 0.5f ? d : Vec3::forward();
}

// Tells whether the car could switch to lane motion without a visible jump: all wheels down,
// within about 18 degrees of upright, hardly rising or spinning, and near the lane's centre and
// heading. While a cached component is still empty the answer is no.
bool TrafficCar::settled() const {
    VehicleController* v = vehicle_.get();
    Rigidbody* rb = body_.get();
    Lane* l = lane.get();
    if (!v || !rb || !l || hit_ || wrecked_ || finished_ || rb->isKinematic() || !rb->inWorld()) return false;
    int wheels = 0;
    for (auto& w : v->wheels) wheels += w ? 1 : 0;
    if (wheels == 0 || v->groundedWheels() < wheels) return false;
    const Transform& t = transform();
    Vec3 up = VehicleController::worldUp();
    if (dot(t.up(), up) < 0.95f) return false;
    Vec3 vel = rb->velocity();
    if (std::fabs(dot(vel, up)) > 0.5f || rb->angularVelocity().sqrLength() > 0.3f * 0.3f) return false;
    Vec3 off = t.position() - l->pointAt(s_);
    if (std::fabs(dot(off, transform().right())) > kSettledLateral) return false;
    Vec3 fwd = projectOnPlane(t.forward(), up);
    return std::fabs(signedAngle(fwd, laneHeading(s_), up)) <= kSettledHeading;
}

// Call only right after settled() returned true, since the pointers are not checked here. The
// offset from the lane is split along the same axes stepReduced() uses to rebuild the position, so
// the car keeps its place. The speed is read before the body turns kinematic.
void TrafficCar::enterReduced() {
    Rigidbody* rb = body_.get();
    Lane* l = lane.get();
    const Transform& t = transform();
    Vec3 up = VehicleController::worldUp();
    Vec3 heading = laneHeading(s_);
    heading_ = heading;
    Vec3 off = t.position() - l->pointAt(s_);
    rideHeight_ = dot(off, up);
    lateral_ = dot(off, cross(up, heading));
    reducedSpeed_ = std::max(0.0f, dot(rb->velocity(), heading));
    rb->setKinematic(true);
    reduced_ = true;
}

void TrafficCar::leaveReduced() {
    reduced_ = false;
    Rigidbody* rb = body();
    if (!rb) return;
    rb->setKinematic(false);
    Vec3 up = VehicleController::worldUp();
    Vec3 heading = laneHeading(s_);
    rb->setVelocity(heading * reducedSpeed_);
    // Turning with the lane as it was.
    float dt = std::max(1e-3f, Time::fixedDeltaTime());
    Vec3 next = laneHeading(s_ + reducedSpeed_ * dt);
    // Degrees turned in one step become radians per second: 0.5 degrees in 0.02 s is 25 degrees
    // per second, about 0.44 rad/s.
    rb->setAngularVelocity(up * (signedAngle(heading, next, up) * kDeg2Rad / dt));
    // The last ray reading dates from before the reduced stretch, so it is dropped, and a zero
    // clock makes the next sensing call look afresh.
    sensorGap_ = -1;
    sensorClock_ = 0;
}

void TrafficCar::stepReduced() {
    Lane* l = lane.get();
    VehicleController* v = vehicle_.get();
    float dt = Time::fixedDeltaTime();
    float want = allowedSpeed(reducedSpeed_, false);
    // allowedSpeed() plans its slowing at comfortBrake; twice that rate lets the car catch up with
    // the plan when it is late.
    float rate = want > reducedSpeed_ ? kReducedAccel : 2.0f * comfortBrake;
    reducedSpeed_ = moveTowards(reducedSpeed_, want, rate * dt);
    s_ = l->wrap(s_ + reducedSpeed_ * dt);
    // At a 0.02 s step this removes 1% of the offset each time. The cap of 1 keeps a very long
    // step from swinging past the centre.
    lateral_ -= lateral_ * std::min(1.0f, kLateralSettle * dt);
    Vec3 up = VehicleController::worldUp();
    Vec3 heading = laneHeading(s_);
    heading_ = heading;
    Vec3 pos = l->pointAt(s_) + up * rideHeight_ + cross(up, heading) * lateral_;
    transform().setPositionAndRotation(pos, Quat::lookRotation(heading, up));
    v->setAccelInput(0);
    v->setBrakeInput(0);
    v->setEbrakeInput(0);
    v->setSteerInput(0);
    for (auto& w : v->wheels)
        if (Wheel* wh = w.get()) wh->roll(reducedSpeed_, dt);
}

// Sets rotation, velocity and lane but not the position: the caller must put the car at s itself,
// because the next full step projects s_ again from the transform. A reduced car leaves that mode
// first, while the old lane is still set, and the velocity it gets there is then overwritten.
void TrafficCar::place(Lane& l, float s, float speed) {
    if (reduced_) leaveReduced();
    hit_ = false;
    lane.reset(&l);
    s_ = l.wrap(s);
    Vec3 up = VehicleController::worldUp();
    Vec3 dir = projectOnPlane(l.directionAt(s_), up).normalized();
    if (dir.sqrLength() < 0.5f) dir = Vec3::forward();
    transform().setRotation(Quat::lookRotation(dir, up));
    if (auto* rb = body()) {
        rb->setVelocity(dir * speed);
        rb->setAngularVelocity({});
    }
    wrecked_ = finished_ = false;
    placed_ = true;
    sensorGap_ = -1;
    sensorClock_ = 0;
    if (TrafficSpawner* sp = spawner_.get()) sp->laneOrderChanged();
}

void TrafficCar::fixedUpdate() {
    VehicleController* v = vehicle();
    Lane* l = lane.get();
    if (!v) return;
    // Runs before the checks below, so a car that lost its lane is back under physics before its
    // inputs are cleared.
    if (reduced_ && (!far_ || hit_ || !l || !body() || !body()->inWorld())) leaveReduced();
    Transform& t = transform();
    Vec3 up = VehicleController::worldUp();
    // A finished car is held by both brakes and a wrecked one by the handbrake input alone; a car
    // that merely has no lane rolls freely.
    if (!l || wrecked_ || finished_) {
        v->setAccelInput(0);
        v->setSteerInput(0);
        v->setBrakeInput(finished_ ? 1.0f : 0.0f);
        v->setEbrakeInput(wrecked_ || finished_ ? 1.0f : 0.0f);
        return;
    }
    if (reduced_) {
        if (!l->loop && s_ >= l->length() - 1.0f) {
            leaveReduced();
            finished_ = true;
            return;
        }
        stepReduced();
        return;
    }
    float offset = 0;
    s_ = l->project(t.position(), &offset);
    // An up vector below 0.5 means a tilt of more than 60 degrees.
    if (offset > knockOutDistance || dot(t.up(), up) < 0.5f) {
        wrecked_ = true;
        v->setAccelInput(0);
        v->setEbrakeInput(1);
        return;
    }
    float speed = v->localVelocity().z;
    if (!l->loop && s_ >= l->length() - 1.0f) {
        finished_ = true;
        return;
    }
    if (far_ && settled()) {
        enterReduced();
        stepReduced();
        return;
    }

    // Steer at a point ahead on the lane.
    float reach = lookAhead + std::max(0.0f, speed) * 0.5f;
    Vec3 aim = l->pointAt(s_ + reach) - t.position();
    Vec3 fwd = projectOnPlane(t.forward(), up);
    aim = projectOnPlane(aim, up);
    float heading = aim.sqrLength() > 1e-4f ? signedAngle(fwd, aim, up) : 0.0f;
    v->setSteerInput(clamp(heading / 25.0f, -1.0f, 1.0f));

    float want = allowedSpeed(speed, true);
    float err = want - speed;
    // Being 1 m/s too slow gives half throttle. Braking starts only beyond 0.3 m/s too fast, so
    // the car does not flicker between the two; 1 m/s over gives 0.4.
    v->setAccelInput(clamp01(err * 0.5f));
    v->setBrakeInput(err < -0.3f ? clamp01(-err * 0.4f) : 0.0f);
    v->setEbrakeInput(0);
}

// Starts from the cruise speed and lowers it for the nearest obstacle, be it the spawner's car
// ahead or the sensor's last reading. It also stores gap_ and target_, and with sense set it
// advances the sensor state, so call it once per step.
float TrafficCar::allowedSpeed(float speed, bool sense) {
    Transform& t = transform();
    Vec3 up = VehicleController::worldUp();
    Vec3 forward = reduced_ ? heading_ : t.forward();
    float want = cruise();
    gap_ = sensorLength;
    float aheadSpeed = 0;
    bool blocked = false;
    if (TrafficSpawner* sp = spawner_.get()) {
        float g = 0;
        if (TrafficCar* other = sp->carAhead(*this, sensorLength, g)) {
            gap_ = g;
            blocked = true;
            aheadSpeed = std::max(0.0f, dot(other->velocity(), forward));
        }
    }
    // The sensor ray sees everything else (the player, props, cars of other spawners). It looks
    // every few steps; in between, what it saw is carried on at the speeds last seen. A reduced
    // car does not look: it is far from every car that is not traffic.
    PhysicsWorld* w = sense ? PhysicsWorld::find(Engine::current()) : nullptr;
    if (w && (sensorClock_-- <= 0 || sensorGap_ < safeGap)) {
        sensorClock_ = std::max(0, sensorEvery - 1);
        RaycastQuery q;
        // The ray starts half a car length ahead of the transform position, so the distance counts
        // from about the nose.
        q.origin = t.position() + forward * (length * 0.5f) + up * 0.1f;
        q.direction = forward;
        q.maxDistance = sensorLength;
        q.ignoreBody = body();
        // Reduced cars move between the rays; a pose from the last step is close enough here.
        q.syncFirst = false;
        RaycastHit hit;
        sensorGap_ = -1;
        if (w->raycast(q, hit)) {
            sensorGap_ = hit.distance;
            sensorSpeed_ = hit.rigidbody ? std::max(0.0f, dot(hit.rigidbody->velocity(), forward)) : 0.0f;
        }
    } else if (sense && sensorGap_ >= 0) {
        // At 15 m/s behind something doing 10, a 20 m gap shrinks by 0.1 m in 0.02 s. The floor at
        // 0 matters because a negative gap means nothing was seen.
        sensorGap_ = std::max(0.0f, sensorGap_ - (speed - sensorSpeed_) * Time::fixedDeltaTime());
    }
    if (sense && sensorGap_ >= 0 && sensorGap_ < gap_) {
        gap_ = sensorGap_;
        blocked = true;
        aheadSpeed = sensorSpeed_;
    }
    if (blocked) {
        float room = std::max(0.0f, gap_ - safeGap);
        // This is the speed from which comfortBrake can still match the obstacle within the room
        // left: braking at 2 m/s^2 with 16 m of room allows 8 m/s more than the obstacle. Under
        // half of safeGap the car stops, even if the one ahead is moving.
        want = std::min(want, aheadSpeed + std::sqrt(2.0f * comfortBrake * room));
        if (gap_ < safeGap * 0.5f) want = 0;
    }
    target_ = want;
    return want;
}

}  // namespace eng
