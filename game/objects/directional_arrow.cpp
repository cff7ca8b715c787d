/*
 * Points arrows at the current "PickUp" object. Both components choose a target in update and turn
 * toward it in lateUpdate through the shared turnToward, so a choice made in a frame already
 * counts in that frame's turn. They differ in when they choose: one looks the tag up each frame,
 * the other waits for a new closest approach to a target listed at start. Target is kept between
 * frames, so the arrow goes on turning toward the old one when the look-up finds nothing.
 */
#include "game/objects/directional_arrow.hpp"

#include <cmath>
#include <string>

#include "engine/core/transform.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/flow/names.hpp"

namespace game {

namespace arrow {

void turnToward(eng::Transform& self, const eng::Transform& target, float damping, float dt) {
    const eng::Vec3 to = target.position() - self.position();
    if (!(to.length() > 1e-6f)) return;  // no direction to look along (also NaN)
    const eng::Quat want = eng::Quat::lookRotation(to, eng::Vec3::up());
    // The factor is a share of the remaining turn: damping 1 at 0.02 s covers 2 percent of it, so
    // the arrow slows as it lines up, while damping 60 gives 1.2, is cut to 1 and snaps round.
    float t = dt * damping;
    if (!std::isfinite(t)) return;
    self.setRotation(eng::slerp(self.rotation(), want, t < 0 ? 0 : t > 1 ? 1 : t));
}

void showMesh(eng::GameObject& o, bool shown) {
    for (eng::MeshRenderer* r : o.getComponentsInChildren<eng::MeshRenderer>(true)) r->setEnabled(shown);
}

// Returns the first tagged object the walk meets, or null when no object carries the controller's
// tag, even if a pickup exists.
eng::GameObject* currentPickUp() {
    // Asked every frame: one walk over the scene finds both, as the two tag look-ups would.
    static const std::string manager = tags::LevelManager, pickUp = tags::PickUp;
    bool controlled = false;
    eng::GameObject* first = nullptr;
    eng::Engine::current().forEachObject(
        [&](eng::GameObject& o) {
            // The manager may come after the pickup in the walk, so both are gathered first and
            // judged at the end.
            controlled = controlled || o.compareTag(manager);
            if (!first && o.compareTag(pickUp)) first = &o;
        },
        false);
    return controlled ? first : nullptr;
}

}  // namespace arrow

// ---- DirectionalArrowScript

void DirectionalArrowScript::CheckOnStatus(bool status) { arrow::showMesh(gameObject(), status); }

void DirectionalArrowScript::start() {
    _mScene = eng::SceneManager::activeScene().buildIndex();
    // Only the meshes are switched off; update and lateUpdate go on, so the arrow already points
    // the right way if CheckOnStatus shows it later.
    if (_mScene >= kFirstHidden) arrow::showMesh(gameObject(), false);
}

void DirectionalArrowScript::update() {
    // Without a "PickUp" (all targets taken) the last target stays, hidden or not.
    if (eng::GameObject* p = arrow::currentPickUp()) Target = &p->transform();
}

void DirectionalArrowScript::lateUpdate() {
    if (eng::Transform* t = Target.get()) arrow::turnToward(transform(), *t, damping, eng::Time::deltaTime());
}

void DirectionalArrowScript::registerType() {
    eng::registerType<DirectionalArrowScript>("DirectionalArrowScript")
        .field("Target", &DirectionalArrowScript::Target)
        .field("damping", &DirectionalArrowScript::damping)
        .field("_mScene", &DirectionalArrowScript::_mScene)
        .action("CheckOnStatus", &DirectionalArrowScript::CheckOnStatus);
}

// ---- NewDirectionalArrow

void NewDirectionalArrow::start() {
    targets.clear();
    // The list is fixed here: pickups tagged after this point are not measured, and those that
    // lose the tag still are.
    for (eng::GameObject* o : eng::findGameObjectsWithTag(tags::PickUp)) targets.emplace_back(o);
}

void NewDirectionalArrow::update() {
    if (!arrow::currentPickUp()) return;
    // minDistance is never reset: the target changes only on a new closest approach.
    for (i = 0; i < static_cast<int>(targets.size()); ++i) {
        eng::GameObject* o = targets[static_cast<size_t>(i)].get();
        if (!o) continue;  // destroyed since the start
        const float d = (o->transform().position() - transform().position()).length();
        // Starting from infinity, distances of 40 and then 25 both pass and leave 25; a later 30
        // changes nothing.
        if (d < minDistance) {
            minDistance = d;
            eng::log::info("Minimum distance is ", d);
            // The distance decides when to retarget, not to what: the new target is the object
            // tagged now, which need not be o.
            if (eng::GameObject* p = arrow::currentPickUp()) Target = &p->transform();
        }
    }
}

void NewDirectionalArrow::lateUpdate() {
    if (eng::Transform* t = Target.get()) arrow::turnToward(transform(), *t, damping, eng::Time::deltaTime());
}

void NewDirectionalArrow::registerType() {
    eng::registerType<NewDirectionalArrow>("NewDirectionalArrow")
        .field("targets", &NewDirectionalArrow::targets)
        .field("Target", &NewDirectionalArrow::Target)
        .field("damping", &NewDirectionalArrow::damping)
        .field("minDistance", &NewDirectionalArrow::minDistance)
        .field("i", &NewDirectionalArrow::i);
}

}  // namespace game
