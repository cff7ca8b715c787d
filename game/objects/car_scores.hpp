#pragma once
// A traffic-car target of the trick levels 19 to 24. In those levels only the level's kind of
// car counts (by the clone's name); hit once it counts, hit again after the player drove more
// than 10 units away it raises the shared flag the controller shows as "Car Already Hit".
#include <string>

#include "engine/core/api.hpp"

namespace game {

class ManagingLevel;

class CarScores : public eng::Component {
public:
    eng::Ref<ManagingLevel> _LevelManager;
    bool isIsCollided = false;
    eng::Ref<eng::Transform> player;
    float distance = 0;
    bool outsideRandius = false;
    static bool _isCarCollided;

    static constexpr float kLeaveDistance = 10;  // world units

    // Whether a car named `name` counts in build index `buildIndex`.
    static bool countsIn(int buildIndex, const std::string& name);
    // Whether the distance watch is running right now.
    bool watching() const { return watch_.running(); }

    void start() override;
    void onDisable() override;
    void onCollisionEnter(eng::Collision& collision) override;
    static void registerType();

private:
    eng::Routine DistanceManager();
    eng::RoutineHandle watch_;
};

}  // namespace game
