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

namespace eng {

float TrafficCar::cruise() const {
    Lane* l = lane.get();
    if (cruiseSpeed > 0) return cruiseSpeed;
    return l ? l->speedLimit : 0.0f;
}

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

void TrafficCar::place(Lane& l, float s, float speed) {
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
    Transform& t = transform();
    Vec3 up = VehicleController::worldUp();
    if (!l || wrecked_ || finished_) {
        v->setAccelInput(0);
        v->setSteerInput(0);
        v->setBrakeInput(finished_ ? 1.0f : 0.0f);
        v->setEbrakeInput(wrecked_ || finished_ ? 1.0f : 0.0f);
        return;
    }
    float offset = 0;
    s_ = l->project(t.position(), &offset);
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

    // Steer at a point ahead on the lane.
    float reach = lookAhead + std::max(0.0f, speed) * 0.5f;
    Vec3 aim = l->pointAt(s_ + reach) - t.position();
    Vec3 fwd = projectOnPlane(t.forward(), up);
    aim = projectOnPlane(aim, up);
    float heading = aim.sqrLength() > 1e-4f ? signedAngle(fwd, aim, up) : 0.0f;
    v->setSteerInput(clamp(heading / 25.0f, -1.0f, 1.0f));

    // The speed it may go: its own, less whatever is ahead allows.
    float want = cruise();
    gap_ = sensorLength;
    float aheadSpeed = 0;
    bool blocked = false;
    if (TrafficSpawner* sp = spawner_.get()) {
        float g = 0;
        if (TrafficCar* other = sp->carAhead(*this, sensorLength, g)) {
            gap_ = g;
            blocked = true;
            if (VehicleController* ov = other->vehicle())
                aheadSpeed = std::max(0.0f, dot(ov->velocity(), t.forward()));
        }
    }
    // The sensor ray sees everything else (the player, props, cars of other spawners). It looks
    // every few steps; in between, what it saw is carried on at the speeds last seen.
    PhysicsWorld* w = PhysicsWorld::find(Engine::current());
    if (w && (sensorClock_-- <= 0 || sensorGap_ < safeGap)) {
        sensorClock_ = std::max(0, sensorEvery - 1);
        RaycastQuery q;
        q.origin = t.position() + t.forward() * (length * 0.5f) + up * 0.1f;
        q.direction = t.forward();
        q.maxDistance = sensorLength;
        q.ignoreBody = body();
        RaycastHit hit;
        sensorGap_ = -1;
        if (w->raycast(q, hit)) {
            sensorGap_ = hit.distance;
            sensorSpeed_ = hit.rigidbody ? std::max(0.0f, dot(hit.rigidbody->velocity(), t.forward())) : 0.0f;
        }
    } else if (sensorGap_ >= 0) {
        sensorGap_ = std::max(0.0f, sensorGap_ - (speed - sensorSpeed_) * Time::fixedDeltaTime());
    }
    if (sensorGap_ >= 0 && sensorGap_ < gap_) {
        gap_ = sensorGap_;
        blocked = true;
        aheadSpeed = sensorSpeed_;
    }
    if (blocked) {
        float room = std::max(0.0f, gap_ - safeGap);
        want = std::min(want, aheadSpeed + std::sqrt(2.0f * comfortBrake * room));
        if (gap_ < safeGap * 0.5f) want = 0;
    }
    target_ = want;
    float err = want - speed;
    v->setAccelInput(clamp01(err * 0.5f));
    v->setBrakeInput(err < -0.3f ? clamp01(-err * 0.4f) : 0.0f);
    v->setEbrakeInput(0);
}

}  // namespace eng
