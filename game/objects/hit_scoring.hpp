#pragma once
// The hit targets of the trick levels. Each counts the player's car once on the level's
// ManagingLevel, shows the new count, retags itself "Untagged" and asks whether the task is done;
// the sign boards and lights also pass the tag "PickUp" to the next target of their course.
#include "engine/core/api.hpp"

namespace game {

class ManagingLevel;

// Shared by the scorers: the count, the HUD, the completion check.
struct HitReport {
    static void count(ManagingLevel& level);
};

// A sign board of a course (build 16), hit in the order of the controller's SignBoads.
class SignBoardScoring : public eng::Component {
public:
    eng::Ref<ManagingLevel> _LevelManager;
    bool isIsCollided = false;
    void start() override;
    void onCollisionEnter(eng::Collision& collision) override;
    static void registerType();
};

// A road light (build 17), hit in the order of the controller's Lights.
class lightScoring : public eng::Component {
public:
    eng::Ref<ManagingLevel> _LevelManager;
    bool isIsCollided = false;
    void start() override;
    void onCollisionEnter(eng::Collision& collision) override;
    static void registerType();
};

// A container patch (build 15): counts once by switching off its own first collider.
class ObjScoring : public eng::Component {
public:
    eng::Ref<ManagingLevel> _LevelManager;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

// A helicopter (build 18): every one is a target at once; counts once by switching off the box
// colliders of its two trigger objects.
class helicoptorScoring : public eng::Component {
public:
    eng::Ref<eng::GameObject> BoxCollider_1, BoxCollider_2;
    eng::Ref<ManagingLevel> _LevelManager;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

}  // namespace game
