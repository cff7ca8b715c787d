#include "game/flow/sound_manager.hpp"

#include "engine/core/registry.hpp"

namespace game {

eng::Ref<soundManager> soundManager::_instance;

void soundManager::awake() {
    if (_instance) return;  // a later copy stays in its scene; nobody reaches it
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
