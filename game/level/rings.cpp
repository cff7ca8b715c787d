/*
 * Builds a ring course from a template and marks the ring to take next. create places the copies
 * in order and can turn a ring only once its neighbour's position is known, so each pass aims the
 * ring before it and the last pass also aims its own. The caller keeps the returned list and hands
 * it to markNext.
 */
#include "game/level/rings.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/flow/names.hpp"

namespace game::rings {

std::vector<eng::Ref<eng::GameObject>> create(const eng::GameObject* ringTemplate, const std::vector<eng::Vec3>& positions,
                                              bool childFacesBack) {
    // Sized up front, so a failed build still returns one entry per position, all of them empty.
    std::vector<eng::Ref<eng::GameObject>> made(positions.size());
    if (positions.empty()) return made;
    if (!ringTemplate) {
        eng::log::error("Ring course: no ring template to place ", positions.size(), " rings with");
        return made;
    }
    if (positions.size() < 2) {
        eng::log::error("Ring course: a course needs at least two ring positions, it has one");
        return made;
    }
    const size_t last = positions.size() - 1;
    for (size_t i = 0; i < positions.size(); ++i) {
        eng::GameObject* copy = eng::instantiate(*ringTemplate);
        copy->setActive(true);  // the template itself stays hidden in the scene
        made[i] = copy;
        eng::GameObject* first = copy->childCount() > 0 ? copy->child(0) : nullptr;
        if (first)
            first->setName(std::to_string(i));
        else
            eng::log::error("Ring course: the ring template '", ringTemplate->name(), "' has no child to carry its pickup");
        copy->transform().rotate({-90, 0, -90}, eng::Space::Self);
        copy->transform().setPosition(positions[i]);
        // This must stay ahead of the lookAt calls: they turn the ring afterwards, and its child
        // turns with it.
        if (childFacesBack && first) first->transform().setRotation(eng::Quat::euler(0, 180, 0));
        if (i >= 1) {
            const eng::Vec3 p = positions[i], q = positions[i - 1];
            // Keeping the ring's own height stops it tilting: a ring at (0, 5, 0) with the next at
            // (10, 8, 0) looks at (10, 5, 0).
            made[i - 1]->transform().lookAt({p.x, q.y, p.z});  // faces the next ring, level
        }
        if (i == last) {
            const eng::Vec3 q = positions[i - 1];
            copy->transform().lookAt({q.x, positions[i].y, q.z});  // the last faces back
        }
    }
    return made;
}

void markNext(const std::vector<eng::Ref<eng::GameObject>>& rings, int index) {
    if (index < 0 || index >= static_cast<int>(rings.size())) return;
    eng::GameObject* ring = rings[static_cast<size_t>(index)].get();
    if (!ring) return;
    // The tint goes on the first child's mesh but the tag on the ring itself. An earlier ring's
    // mark is not undone here.
    if (ring->childCount() > 0)
        if (auto* r = ring->child(0)->getComponent<eng::MeshRenderer>()) r->color = kNextRingTint;
    ring->setTag(tags::PickUp);
}

}  // namespace game::rings
