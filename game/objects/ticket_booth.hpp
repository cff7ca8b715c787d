#pragma once
// A toll-booth gate: the pole's animator plays "PollOpen" when the player's car drives into the
// booth's trigger volume and "PollClose" when it has left. The pole is a kinematic body, so a
// closed pole stops a car and a closing one knocks it.
#include "engine/core/api.hpp"

namespace eng {
class Collider;
}

namespace game {

class TicketBooth : public eng::Component {
public:
    static constexpr const char* kOpen = "PollOpen";
    static constexpr const char* kClose = "PollClose";

    eng::Ref<eng::GameObject> poll;  // (scene) the pole, with its animator

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onTriggerExit(eng::Collider& other) override;
    static void registerType();

private:
    void play(const char* state);
    int inside_ = 0;  // car colliders in the volume: a car of several colliders opens it once
    bool missingLogged_ = false;
};

}  // namespace game
