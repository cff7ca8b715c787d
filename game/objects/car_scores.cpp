#include "game/objects/car_scores.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/ui/text.hpp"
#include "game/level/kit.hpp"
#include "game/level/managing_level.hpp"

namespace game {

namespace {
// The kinds of traffic car each traffic level counts, by clone name prefix.
struct KindFilter {
    int buildIndex;
    const char* first;
    const char* second;  // or nullptr
};
constexpr KindFilter kFilters[] = {
    {19, "Taxi Traffic(Clone)", nullptr},
    {20, "JunkCar_A Traffic(Clone)", nullptr},
    {21, "Saloon Traffic(Clone)", nullptr},
    {22, "CopCar(Clone)", nullptr},
    {23, "PickUP_Truck Traffic(Clone)", "Saloon Traffic(Clone)"},
    {24, "SUV Traffic(Clone)", nullptr},
};
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool CarScores::_isCarCollided = false;

bool CarScores::countsIn(int buildIndex, const std::string& name) {
    if (buildIndex >= 25) return false;
    for (const KindFilter& f : kFilters)
        if (f.buildIndex == buildIndex) return startsWith(name, f.first) || (f.second && startsWith(name, f.second));
    return true;  // levels without a filter count every car that carries the component
}

void CarScores::start() {
    const int scene = eng::SceneManager::activeScene().buildIndex();
    if (scene >= 25) {
        setEnabled(false);
        eng::destroy(this);
        return;
    }
    _LevelManager = kit::findLevelController<ManagingLevel>();
    const int level = _LevelManager ? _LevelManager->BuildIndex : scene;
    if (!countsIn(level, gameObject().name())) {
        setEnabled(false);
        eng::destroy(this);
        return;
    }
    setEnabled(true);
}

void CarScores::onDisable() {
    // A car switched off is gone for the player (the traffic spawner recycles it as a new car):
    // its watch ends with it, and the car that comes back is a fresh target.
    stopRoutine(watch_);
    isIsCollided = false;
    outsideRandius = false;
    player.reset();
    distance = 0;
}

void CarScores::onCollisionEnter(eng::Collision& collision) {
    if (!kit::isPlayerCar(collision)) return;
    if (isIsCollided) {
        if (outsideRandius) _isCarCollided = true;
        return;
    }
    if (!_LevelManager) return;
    player = collision.transform;
    isIsCollided = true;
    ManagingLevel& level = *_LevelManager;
    ++level.hittingobjects;
    if (level.hittingObjectText) level.hittingObjectText->setText(std::to_string(level.hittingobjects));
    level.IsTaskComplete(level.BuildIndex);
    watch_ = startRoutine(DistanceManager());
}

eng::Routine CarScores::DistanceManager() {
    for (bool first = true;; first = false) {
        if (!first) {
            if (!player) co_return;  // the player's car is gone: nothing left to measure against
            distance = eng::distance(transform().position(), player->position());
            if (distance > kLeaveDistance) outsideRandius = true;
        }
        if (_isCarCollided) co_return;
        co_await eng::EndOfFrame{};
    }
}

void CarScores::registerType() {
    eng::registerType<CarScores>("CarScores")
        .field("_LevelManager", &CarScores::_LevelManager)
        .field("isIsCollided", &CarScores::isIsCollided)
        .field("player", &CarScores::player)
        .field("distance", &CarScores::distance)
        .field("outsideRandius", &CarScores::outsideRandius)
        .staticField("_isCarCollided", &CarScores::_isCarCollided);
}

}  // namespace game
