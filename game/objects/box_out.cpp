/*
 * Drives a pad up and down in one endless coroutine and switches its solid box to suit the phase.
 * awake picks the box and prepares the body before start launches the cycle, which from then on
 * owns both the height and the box state. The trigger push is separate and works in any phase.
 */
#include "game/objects/box_out.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/objects/hazard_body.hpp"

namespace game {

void box_out::awake() {
    // Trigger boxes are passed over, so the volume that feeds onTriggerEnter stays on through the
    // whole cycle.
    for (auto* c : gameObject().getComponents<eng::BoxCollider>())
        if (!c->isTrigger()) {
            box_ = c;
            break;
        }
    if (!box_) eng::log::warn("box_out on '", gameObject().name(), "' has no solid box collider: it moves but lifts nothing");
    ensureKinematicBody(gameObject());
}

void box_out::start() { startRoutine(cycle()); }

float box_out::height() const { return transform().localPosition().y; }

void box_out::setHeight(float y) {
    eng::Vec3 p = transform().localPosition();
    p.y = y;
    transform().setLocalPosition(p);
}

void box_out::setBox(bool on) {
    if (box_) box_->setEnabled(on);
}

// Each step runs at the end of a frame with that frame's time, so the pad moves once a frame.
eng::Routine box_out::cycle() {
    counter_ = 0;
    setBox(true);
    for (;;) {
        // Height is tested before each step, so the pad may end slightly beyond the limit; the
        // sinking loop starts from wherever it stopped.
        while (height() < kTop) {
            co_await eng::EndOfFrame{};
            setHeight(height() + eng::Time::deltaTime() * launchSpeed);
        }
        setBox(false);
        while (height() > kBottom) {
            co_await eng::EndOfFrame{};
            setHeight(height() - eng::Time::deltaTime() * compressSpeed);
        }
        // With a frequency of 0 the pause is skipped and the pad turns round at once.
        while (frequency > counter_) {
            co_await eng::EndOfFrame{};
            counter_ += eng::Time::deltaTime();
        }
        counter_ = 0;
        setBox(true);
    }
}

void box_out::onTriggerEnter(eng::Collider& other) {
    eng::Rigidbody* rb = other.attachedRigidbody();
    if (!rb) return;
    // Applied at a point of the collider's bounds rather than at the centre of mass, so the push
    // can also tilt the body.
    rb->addForceAtPosition({0, kTriggerLift, 0}, other.closestPointOnBounds(transform().position()));
}

void box_out::registerType() {
    eng::registerType<box_out>("box_out")
        .field("launchSpeed", &box_out::launchSpeed)
        .field("compressSpeed", &box_out::compressSpeed)
        .field("frequency", &box_out::frequency);
}

}  // namespace game
