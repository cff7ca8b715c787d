/*
 * Applies one mute state to the car's six sound objects. start takes it from the stored setting,
 * while SoundON and SoundOff can set it directly later; neither writes the setting back.
 */
#include "game/vehicles/car_sound.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "game/flow/stored_progress.hpp"

namespace game {

void CarSound::start() {
    // A setting never stored counts as on.
    if (eng::Prefs::getInt(keys::Sound, 1) == 1)
        SoundON();
    else
        SoundOff();
}

void CarSound::SoundON() { setMuted(false); }
void CarSound::SoundOff() { setMuted(true); }

void CarSound::setMuted(bool muted) {
    // Each name is paired with a pointer to its field, so the warning can say which sound is
    // missing.
    const std::pair<const char*, const eng::Ref<eng::GameObject>*> sounds[] = {
        {"tirescreech", &tirescreech}, {"wheelsnd", &wheelsnd},           {"crashsnd", &crashsnd},
        {"boostsnd", &boostsnd},       {"glassbreaksnd", &glassbreaksnd}, {"engine", &engine}};
    for (auto& [name, ref] : sounds) {
        eng::AudioSource* src = *ref ? (*ref)->getComponent<eng::AudioSource>() : nullptr;
        if (src) {
            src->mute = muted;
        } else if (!missingLogged_) {
            // Every car is meant to carry all six; the others are still set.
            eng::log::warn("CarSound on '", gameObject().name(), "': ", name, " has no sound source");
        }
    }
    // Set after the loop rather than inside it, so the first pass names every missing source and
    // later passes stay quiet.
    missingLogged_ = true;
}

void CarSound::registerType() {
    eng::registerType<CarSound>("CarSound")
        .field("tirescreech", &CarSound::tirescreech)
        .field("wheelsnd", &CarSound::wheelsnd)
        .field("crashsnd", &CarSound::crashsnd)
        .field("boostsnd", &CarSound::boostsnd)
        .field("glassbreaksnd", &CarSound::glassbreaksnd)
        .field("engine", &CarSound::engine)
        .action("SoundON", &CarSound::SoundON)
        .action("SoundOff", &CarSound::SoundOff);
}

}  // namespace game
