#include "game/flow/sound_manager.hpp"

#include "engine/core/registry.hpp"

namespace game {

eng::Ref<soundManager> soundManager::_instance;

void soundManager::awake() {
    // The two music loops follow the music volume; the engine start and the level-complete
    // sting are effects.
    for (auto* src : {&gp, &mm})
        if (*src) (*src)->bus = eng::AudioBus::Music;
    if (_instance) {
        // A later copy (the menu scene holds one) stays in its scene, unreached, and silent: its
        // sources would otherwise play beside the manager's own.
        resetAll();
        return;
    }
    _instance = this;
    eng::dontDestroyOnLoad(&gameObject());
}

void soundManager::resetAll() {
    for (auto* src : {&gp, &mm, &es, &lc})
        if (*src) (*src)->gameObject().setActive(false);
}

void soundManager::play(eng::Ref<eng::AudioSource> soundManager::*which) {
    soundManager* sm = _instance.get();
    if (!sm) return;
    sm->resetAll();
    if (auto* src = (sm->*which).get()) src->gameObject().setActive(true);
}

void soundManager::registerType() {
    eng::registerType<soundManager>("soundManager")
        .staticField("_instance", &soundManager::_instance)
        .field("gp", &soundManager::gp)
        .field("mm", &soundManager::mm)
        .field("es", &soundManager::es)
        .field("lc", &soundManager::lc)
        .action("resetAll", &soundManager::resetAll);
}

}  // namespace game
