#pragma once
// Mutes or unmutes the car's own sounds by the stored sound setting, when the car first starts.
#include "engine/core/api.hpp"

namespace eng {
class AudioSource;
}

namespace game {

class CarSound : public eng::Component {
public:
    // (scene) six objects of the car, each with one sound source.
    eng::Ref<eng::GameObject> tirescreech, wheelsnd, crashsnd, boostsnd, glassbreaksnd, engine;

    void start() override;
    void SoundON();
    void SoundOff();
    static void registerType();

private:
    void setMuted(bool muted);
    bool missingLogged_ = false;
};

}  // namespace game
