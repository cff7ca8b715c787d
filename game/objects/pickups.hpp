#pragma once
// Pickups the car drives through: the rings of a ring course (PickUp) and of a stunt level
// (PickingUP), taken only in their numbered order (the ring's name against the rings taken), and
// a decorative object that goes when the car touches it.
#include "engine/core/api.hpp"

namespace eng {
class AudioSource;
}

namespace game {

class LevelManager;
class ManagingLevel;

class PickUp : public eng::Component {
public:
    eng::Ref<LevelManager> _LevelManager;
    eng::Ref<eng::AudioSource> _audio;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

class PickingUP : public eng::Component {
public:
    eng::Ref<ManagingLevel> _LevelManager;
    eng::Ref<eng::AudioSource> _audio;
    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

class RemeoveAnimationObject : public eng::Component {
public:
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

}  // namespace game
