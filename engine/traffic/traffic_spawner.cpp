/*
 * Keeps a stock of traffic cars around a moving point: each physics step it sets their level of
 * detail, switches off those out of range, finished or wrecked, then tries to place a few more at
 * random lane spots. Switched-off cars stay in cars_ and are taken before a new copy is made.
 * Separately, carAhead tells a car what drives in front of it, from per-lane lists sorted by
 * distance; these are shared between callers and rebuilt when the physics step changes or
 * laneOrderChanged was called.
 */
#include "engine/traffic/traffic_spawner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/traffic/lane.hpp"
#include "engine/traffic/traffic_car.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_damage.hpp"

namespace eng {

std::uint32_t TrafficSpawner::random() {
    // xorshift32: the same seed gives the same traffic.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return rng_;
}
// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and stays below
// 1 (at most 16777215 / 16777216).
float TrafficSpawner::random01() { return static_cast<float>(random() >> 8) / static_cast<float>(1u << 24); }

// The + 1 starts seed 0 from state 1; xorshift started from 0 would return nothing but 0.
void TrafficSpawner::awake() { rng_ = static_cast<std::uint32_t>(seed) * 2654435761u + 1u; }

Vec3 TrafficSpawner::followPoint() const {
    GameObject* p = gameObject().parent();
    return p ? p->transform().position() : transform().position();
}

namespace {
bool isActive(const TrafficCar* t) { return t && t->gameObject().activeInHierarchy() && !t->gameObject().destroying(); }
}  // namespace

std::vector<TrafficCar*> TrafficSpawner::activeCars() const {
    std::vector<TrafficCar*> out;
    for (auto& c : cars_)
        if (isActive(c.get())) out.push_back(c.get());
    return out;
}

int TrafficSpawner::activeCount() const {
    return static_cast<int>(std::count_if(cars_.begin(), cars_.end(), [](auto& c) { return isActive(c.get()); }));
}

namespace {
// How far a car may have moved since its lane order was made (a physics step at 180 km/h is 1 m).
constexpr float kOrderSlack = 5;
}  // namespace

// Returns null when the lane has no active car. The pointer is into order_, so it holds only until
// the next rebuild.
const TrafficSpawner::LaneOrder* TrafficSpawner::laneOrder(const Lane* lane) const {
    PhysicsWorld* w = PhysicsWorld::find(Engine::current());
    // Without a physics world there is no step to compare, so -2 forces a rebuild on every call.
    std::int64_t step = w ? w->stepCount() : -2;
    if (orderDirty_ || step != orderStep_ || step == -2) {
        for (LaneOrder& o : order_) o.cars.clear();
        for (auto& c : cars_) {
            TrafficCar* t = c.get();
            const Lane* l = t ? t->lane.get() : nullptr;
            if (!l || !t->gameObject().activeInHierarchy()) continue;
            auto it = std::find_if(order_.begin(), order_.end(), [&](const LaneOrder& o) { return o.lane == l; });
            if (it == order_.end()) {
                order_.push_back({l, {}, 0});
                it = order_.end() - 1;
            }
            it->cars.push_back({t->laneDistance(), t});
        }
        for (LaneOrder& o : order_) {
            std::sort(o.cars.begin(), o.cars.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            o.longest = 0;
            // carAhead widens its search by the longest car, since a long car's rear bumper can be
            // in range while its centre is not.
            for (auto& [s, t] : o.cars) o.longest = std::max(o.longest, t->length);
        }
        order_.erase(std::remove_if(order_.begin(), order_.end(), [](const LaneOrder& o) { return o.cars.empty(); }),
                     order_.end());
        orderStep_ = step;
        orderDirty_ = false;
    }
    for (const LaneOrder& o : order_)
        if (o.lane == lane) return &o;
    return nullptr;
}

TrafficCar* TrafficSpawner::carAhead(const TrafficCar& me, float range, float& gap) const {
    Lane* l = me.lane.get();
    // With no car found the gap equals the range, so callers read "nothing ahead" as a full range
    // of free road.
    gap = std::max(0.0f, range);
    if (!l) return nullptr;
    const LaneOrder* order = laneOrder(l);
    if (!order) return nullptr;
    const auto& cars = order->cars;
    float len = l->length();
    float lap = l->loop ? len : 0.0f;
    // Only cars from a little behind to the range ahead (plus both lengths) can be the answer;
    // each is then measured from where it is now, as a walk over every car would.
    float from = me.laneDistance() - kOrderSlack;
    // For a range of 40 m and cars of 4.5 m this is 40 + 4.5 + 4.5 + 10 = 59 m. The slack counts
    // twice: once for starting behind the car, once for cars that moved since the sort.
    float window = range + me.length + order->longest + 2 * kOrderSlack;
    if (lap > 0) from = l->wrap(from);
    auto first = std::lower_bound(cars.begin(), cars.end(), from, [](const auto& e, float v) { return e.first < v; });
    TrafficCar* best = nullptr;
    float bestD = range;
    size_t start = static_cast<size_t>(first - cars.begin());
    for (size_t k = 0; k < cars.size(); ++k) {
        size_t i = start + k;
        // On a loop the walk goes on from the start of the list. On a lane of 100 m with the car
        // at 2 m, from wraps to 97; a car sorted at 5 m then has rel 5 - 97 + 100 = 8.
        if (i >= cars.size()) {
            if (lap <= 0) break;
            i -= cars.size();
        }
        float rel = cars[i].first - from;
        if (rel < 0) rel += lap;
        // The list is walked in order of rel, so every later car is further still.
        if (rel > window) break;
        TrafficCar* o = cars[i].second;
        if (o == &me || o->lane.get() != l || !o->gameObject().activeInHierarchy()) continue;
        // Lane distances are between car centres, so half of both lengths comes off: centres 10 m
        // apart with two 4.5 m cars leave 5.5 m. Down to minus half its own length an overlapping
        // car still counts as ahead, and its gap is reported as 0.
        float d = Lane::ahead(me.laneDistance(), o->laneDistance(), lap) - (me.length + o->length) * 0.5f;
        if (d > -me.length * 0.5f && d < bestD) {
            bestD = d;
            best = o;
        }
    }
    gap = std::max(0.0f, bestD);
    return best;
}

std::vector<Lane*> TrafficSpawner::usableLanes() const {
    std::vector<Lane*> out;
    // A filled list is binding: if none of its lanes is usable the result is empty, with no fall
    // back to the other lanes in the scene.
    if (!lanes.empty()) {
        for (auto& l : lanes)
            if (Lane* p = l.get(); p && p->gameObject().activeInHierarchy() && p->length() > 1) out.push_back(p);
        return out;
    }
    for (Lane* p : Engine::current().findObjectsOfType<Lane>())
        if (p->length() > 1) out.push_back(p);
    return out;
}

void TrafficSpawner::recycle(TrafficCar& car) {
    car.gameObject().setActive(false);
}

// Makes one attempt and returns false when the random spot does not suit; fixedUpdate simply tries
// again.
bool TrafficSpawner::trySpawn(const std::vector<Lane*>& ls, const Vec3& centre) {
    // A random lane passing near the point, then a random place on it around the point, far
    // enough from the point and clear of other cars.
    std::vector<std::pair<Lane*, float>> near;
    for (Lane* l : ls) {
        float off = 0;
        float s0 = l->project(centre, &off);
        if (off <= spawnRadius) near.push_back({l, s0});
    }
    if (near.empty()) return false;
    auto [lane, s0] = near[random() % near.size()];
    // Up to spawnRadius either way along the lane: a random01 of 0.75 with a radius of 150 gives
    // +75 m.
    float s = lane->wrap(s0 + (random01() * 2.0f - 1.0f) * spawnRadius);
    Vec3 p = lane->pointAt(s);
    float d = distance(p, centre);
    // The straight-line distance is checked again because a point along a bending lane, or one off
    // to the side, may lie nearer or further than its lane distance suggests.
    if (d < minSpawnDistance || d > spawnRadius) return false;
    for (TrafficCar* c : activeCars())
        if (distance(c->transform().position(), p) < spacing) return false;

    Vec3 up = VehicleController::worldUp();
    Vec3 dir = projectOnPlane(lane->directionAt(s), up).normalized();
    // A lane direction that is vertical leaves no heading on the ground plane; the squared length
    // tells a unit vector from such a remnant.
    Quat rot = Quat::lookRotation(dir.sqrLength() > 0.5f ? dir : Vec3::forward(), up);
    Vec3 at = p + up * spawnHeight;

    // Reuse a switched-off car first; otherwise copy a template.
    TrafficCar* car = nullptr;
    // Tests the car's own switch, not its parents': a car that is on under a switched-off parent
    // is not free for reuse.
    for (auto& c : cars_)
        if (TrafficCar* t = c.get(); t && !t->gameObject().activeSelf()) {
            car = t;
            break;
        }
    if (car) {
        GameObject& o = car->gameObject();
        // Pose, crash flags and damage are reset while the car is still off, so it does not wake
        // up at its old place or in its old state.
        o.transform().setPositionAndRotation(at, rot);
        if (auto* v = o.getComponent<VehicleController>()) {
            v->crashing = v->collided = v->reversing = false;
        }
        if (auto* dmg = o.getComponent<VehicleDamage>()) dmg->repair();
        o.setActive(true);
    } else {
        std::vector<GameObject*> ts;
        for (auto& t : templates)
            if (t) ts.push_back(t.get());
        if (ts.empty()) return false;
        GameObject* tmpl = ts[random() % ts.size()];
        GameObject* o = Engine::current().instantiate(*tmpl, at, rot);
        car = o->getComponent<TrafficCar>();
        if (!car) car = o->addComponent<TrafficCar>();
        cars_.emplace_back(car);
    }
    car->setSpawner(this);
    float speed = car->cruiseSpeed > 0 ? car->cruiseSpeed : lane->speedLimit;
    car->place(*lane, s, speed);
    return true;
}

namespace {
constexpr int kFocusRefreshSteps = 25;  // half a second at the default step
}  // namespace

void TrafficSpawner::updateDetail() {
    // Again every few steps, and as soon as any car is switched on.
    if (focusClock_-- <= 0 || focusEnables_ != VehicleController::enableCount()) {
        focusClock_ = kFocusRefreshSteps - 1;
        focusEnables_ = VehicleController::enableCount();
        focus_.clear();
        PhysicsWorld* world = PhysicsWorld::find(Engine::current());
        for (const Ref<VehicleController>& r : VehicleController::enabledControllers())
            if (VehicleController* v = r.get(); v && v->physicsWorld() == world && world &&
                                                !v->gameObject().getComponent<TrafficCar>())
                focus_.emplace_back(v);
    }
    std::vector<Vec3>& points = focusPoints_;
    points.clear();
    // The list may be some steps old, so cars destroyed or disabled since the search are left out
    // here.
    for (auto& f : focus_)
        if (Component* c = f.get(); c && c->isActiveAndEnabled()) points.push_back(c->transform().position());
    float nearR = std::max(0.0f, fullPhysicsRadius);
    float farR = nearR + std::max(0.0f, detailMargin);
    for (auto& c : cars_) {
        TrafficCar* t = c.get();
        if (!t || !t->gameObject().activeSelf()) continue;
        if (points.empty() || nearR <= 0) {
            t->setFar(false);
            continue;
        }
        Vec3 p = t->transform().position();
        float best = 1e30f;
        for (const Vec3& f : points) best = std::min(best, (p - f).sqrLength());
        // Between the two radii the flag is left alone. With 50 and 10, a car turns near under 50
        // m, far beyond 60 m, and at 55 m stays what it was.
        if (best < nearR * nearR)
            t->setFar(false);
        else if (best > farR * farR)
            t->setFar(true);
    }
}

void TrafficSpawner::fixedUpdate() {
    updateDetail();
    Vec3 centre = followPoint();
    // Drop the far, the finished and the wrecks out of range.
    for (auto& c : cars_) {
        TrafficCar* t = c.get();
        if (!t || !t->gameObject().activeSelf()) continue;
        float d = distance(t->transform().position(), centre);
        // Cars recycled here can be placed again in this same step. A wreck stays until it is
        // further off than minSpawnDistance, so it does not vanish close to the point.
        if (d > despawnRadius || t->finished() || (t->wrecked() && d > minSpawnDistance)) recycle(*t);
    }
    // Removes only references to destroyed cars; switched-off ones remain as the stock for reuse.
    cars_.erase(std::remove_if(cars_.begin(), cars_.end(), [](const Ref<TrafficCar>& r) { return !r; }), cars_.end());
    int active = activeCount();
    if (active >= maxCars) return;
    std::vector<Lane*> ls = usableLanes();
    if (ls.empty()) return;
    bool anyTemplate = false;
    for (auto& t : templates) anyTemplate = anyTemplate || static_cast<bool>(t);
    // With no template left, spawning can only go on if some car in cars_ is inactive.
    if (!anyTemplate && static_cast<int>(cars_.size()) <= active) return;
    int made = 0;
    // Allows eight attempts per wanted car, which bounds the work when the lanes are crowded: with
    // spawnsPerStep at 2, at most 16 tries for 2 cars.
    for (int attempt = 0; attempt < spawnsPerStep * 8 && made < spawnsPerStep && active < maxCars; ++attempt)
        if (trySpawn(ls, centre)) {
            ++made;
            ++active;
        }
}

}  // namespace eng
