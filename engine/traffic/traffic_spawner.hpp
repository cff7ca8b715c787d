#pragma once
// Fills lanes with traffic around a point: up to maxCars copies of the templates (Engine::
// instantiate, so a copy is named "<template>(Clone)"), each put on a lane between
// minSpawnDistance and spawnRadius from the point, at least `spacing` from other cars. Cars
// further than despawnRadius, at the end of an open lane, or knocked out and out of range are
// switched off and reused for the next spawn. The point is the spawner's parent object when it
// has one (parent it to the player's car to keep traffic around the player), else the spawner.
//
// Level of detail: the focus of play is every car that traffic does not drive (the player's car,
// chase cars). A traffic car further than fullPhysicsRadius + detailMargin from all of them
// follows its lane without the car model (see TrafficCar); within fullPhysicsRadius it is a full
// car again. The margin keeps a car at the edge from switching back and forth. With no focus car
// in the world, or a radius of 0, every car is fully simulated.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

class GameObject;
class Lane;
class TrafficCar;

class TrafficSpawner : public Component {
public:
    std::vector<Ref<GameObject>> templates;
    std::vector<Ref<Lane>> lanes;  // empty: every Lane in the loaded scenes
    int maxCars = 20;
    float spawnRadius = 150;
    float minSpawnDistance = 40;
    float despawnRadius = 200;
    float spacing = 20;
    float spawnHeight = 1;   // above the lane, so the car settles onto its wheels
    int spawnsPerStep = 2;
    int seed = 12345;
    float fullPhysicsRadius = 50;  // m from the nearest focus car (beyond its sensor reach); 0: always full cars
    float detailMargin = 10;       // m further out before a car is reduced

    Vec3 followPoint() const;
    int activeCount() const;
    int createdCount() const { return static_cast<int>(cars_.size()); }
    std::vector<TrafficCar*> activeCars() const;
    // The nearest active car ahead of `me` on its lane within `range`; `gap` is bumper to bumper.
    // Looked up in the cars kept in order along each lane, so the cost does not grow with the
    // number of cars.
    TrafficCar* carAhead(const TrafficCar& me, float range, float& gap) const;
    // A car was put somewhere new: the order along the lanes is made again at the next question.
    void laneOrderChanged() { orderDirty_ = true; }

    void awake() override;
    void fixedUpdate() override;

private:
    std::uint32_t random();
    float random01();
    std::vector<Lane*> usableLanes() const;
    bool trySpawn(const std::vector<Lane*>& lanes, const Vec3& centre);
    void recycle(TrafficCar& car);
    std::vector<Ref<TrafficCar>> cars_;  // every car made, in order
    std::uint32_t rng_ = 1;
    void updateDetail();
    // The cars that are not traffic, looked for again every few steps.
    std::vector<Ref<Component>> focus_;
    std::vector<Vec3> focusPoints_;  // where they are this step (kept to reuse its storage)
    std::uint64_t focusEnables_ = ~std::uint64_t{0};
    int focusClock_ = 0;

    // The active cars of each lane sorted by their distance along it as of the last rebuild
    // (once a physics step: a car moves well under a metre a step).
    struct LaneOrder {
        const Lane* lane = nullptr;
        std::vector<std::pair<float, TrafficCar*>> cars;
        float longest = 0;
    };
    const LaneOrder* laneOrder(const Lane* lane) const;
    mutable std::vector<LaneOrder> order_;
    mutable std::int64_t orderStep_ = -1;
    mutable bool orderDirty_ = true;
};

// A traffic car template: the reference car's chassis with a TrafficCar driver and no player
// parts. Register the traffic types first (registerTrafficTypes).
std::unique_ptr<GameObject> makeTrafficCarTemplate(const std::string& name);

// Registers Lane, TrafficCar and TrafficSpawner (and the vehicle and physics types). Safe to
// call more than once.
void registerTrafficTypes();

}  // namespace eng
