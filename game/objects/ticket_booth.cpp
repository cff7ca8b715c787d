/*
 * Counts the player's car colliders inside the volume and plays a pole animation only when that
 * count leaves or returns to zero.
 */
#include "game/objects/ticket_booth.hpp"

#include "engine/anim/animator.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/kit.hpp"
#include "game/objects/hazard_body.hpp"

namespace game {

void TicketBooth::start() {
    if (poll) ensureKinematicBody(*poll);
}

void TicketBooth::play(const char* state) {
    eng::Animator* anim = poll ? poll->getComponent<eng::Animator>() : nullptr;
    if (!anim) {
        if (!missingLogged_)
            eng::log::warn("TicketBooth on '", gameObject().name(), "' has no pole with an animator; the gate stays as it is");
        missingLogged_ = true;
        return;
    }
    anim->play(state);
}

void TicketBooth::onTriggerEnter(eng::Collider& other) {
    if (!kit::isPlayerCar(other)) return;
    // A car with two colliders takes the count 0, 1, 2 and back to 0: the pole opens on the first
    // entry and closes on the last exit.
    if (inside_++ == 0) play(kOpen);
}

void TicketBooth::onTriggerExit(eng::Collider& other) {
    // An exit with no counted entry is ignored, so the count cannot go negative.
    if (!kit::isPlayerCar(other) || inside_ == 0) return;
    if (--inside_ == 0) play(kClose);
}

void TicketBooth::registerType() { eng::registerType<TicketBooth>("TicketBooth").field("poll", &TicketBooth::poll); }

}  // namespace game
