#pragma once
// A diamond of the career levels and free drift. Taken by the player's car in any order, it
// counts once on the level's ManagingLevel and vanishes; class-level, it records its name (the
// respawn returns to that diamond's position) and the car's facing toward it.
#include <string>

#include "engine/core/api.hpp"

namespace eng {
class AudioSource;
}

namespace game {

class ManagingLevel;

class diamondScoring : public eng::Component {
public:
    eng::Ref<ManagingLevel> _LevelManager;
    eng::Ref<eng::AudioSource> _audio;  // may be absent
    static std::string DiamongName;
    static eng::Quat playerRotation;

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();

private:
    eng::Routine hideHolder();
};

}  // namespace game
