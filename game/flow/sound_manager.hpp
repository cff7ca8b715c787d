#pragma once
// The game's four background sounds, each an audio source on an object of its own that plays
// while its object is shown. The first manager created survives every scene change; users reach
// it through `_instance` and must skip their step when it is empty (a scene opened without
// passing through the menu).
#include "engine/audio/audio_source.hpp"
#include "engine/core/api.hpp"

namespace game {

class soundManager : public eng::Component {
public:
    static eng::Ref<soundManager> _instance;
    eng::Ref<eng::AudioSource> gp;  // gameplay music
    eng::Ref<eng::AudioSource> mm;  // menu music
    eng::Ref<eng::AudioSource> es;  // engine start
    eng::Ref<eng::AudioSource> lc;  // level complete

    void awake() override;
    void resetAll();
    static void registerType();

    // Hides every sound, then shows the one given (a no-op when there is no manager yet).
    static void play(eng::Ref<eng::AudioSource> soundManager::*which);
};

}  // namespace game
