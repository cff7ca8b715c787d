/*
 * Builds the object a spawner copies as a traffic car, and enters the traffic components in the
 * type registry with the fields that can be reached by name. The template is the reference car
 * with its own tuning plus a TrafficCar; it gets no lane or spawner here, as TrafficSpawner sets
 * both when it puts a copy on the road.
 */
#include "engine/core/registry.hpp"
#include "engine/traffic/lane.hpp"
#include "engine/traffic/traffic_car.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "engine/vehicle/reference_car.hpp"

namespace eng {

std::unique_ptr<GameObject> makeTrafficCarTemplate(const std::string& name) {
    CarTuning t;
    t.mass = 1100;
    t.maxTorque = 260;
    t.playerParts = false;
    auto car = makeReferenceCar(name, t);
    // With the driver already on the template, trySpawn finds it on the copy and need not add a
    // default one.
    car->addComponent<TrafficCar>();
    return car;
}

void registerTrafficTypes() {
    registerVehicleTypes();
    // The strings are the names the fields are looked up by, so renaming one breaks whatever
    // refers to the old name.
    registerType<Lane>("Lane").field("speedLimit", &Lane::speedLimit).field("loop", &Lane::loop);
    registerType<TrafficCar>("TrafficCar")
        .field("lane", &TrafficCar::lane)
        .field("cruiseSpeed", &TrafficCar::cruiseSpeed)
        .field("lookAhead", &TrafficCar::lookAhead)
        .field("length", &TrafficCar::length)
        .field("safeGap", &TrafficCar::safeGap)
        .field("sensorLength", &TrafficCar::sensorLength)
        .field("comfortBrake", &TrafficCar::comfortBrake)
        .field("knockOutDistance", &TrafficCar::knockOutDistance);
    registerType<TrafficSpawner>("TrafficSpawner")
        .field("templates", &TrafficSpawner::templates)
        .field("lanes", &TrafficSpawner::lanes)
        .field("maxCars", &TrafficSpawner::maxCars)
        .field("spawnRadius", &TrafficSpawner::spawnRadius)
        .field("minSpawnDistance", &TrafficSpawner::minSpawnDistance)
        .field("despawnRadius", &TrafficSpawner::despawnRadius)
        .field("spacing", &TrafficSpawner::spacing)
        .field("spawnHeight", &TrafficSpawner::spawnHeight)
        .field("spawnsPerStep", &TrafficSpawner::spawnsPerStep)
        .field("seed", &TrafficSpawner::seed)
        .field("fullPhysicsRadius", &TrafficSpawner::fullPhysicsRadius)
        .field("detailMargin", &TrafficSpawner::detailMargin);
}

}  // namespace eng
