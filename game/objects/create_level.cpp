/*
 * Converts between a course object's children and the position list in the ring controller.
 * SetCheckPoints reads the children into the list and hides them, CreateOldPoints makes a cube
 * child for each stored position, and both stop with an error when no controller is set.
 * RemoveRigidbody works on the hierarchy alone and needs no controller.
 */
#include "game/objects/create_level.hpp"

#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "game/level/level_manager.hpp"

namespace game {

bool CreateLevel_::haveController(const char* operation) {
    if (levelmanager_) return true;
    eng::log::error("CreateLevel_: ", operation, " needs the ring controller (levelmanager_) set on '",
                    gameObject().path(), "'");
    return false;
}

void CreateLevel_::SetCheckPoints() {
    if (!haveController("SetCheckPoints")) return;
    std::vector<eng::Vec3> positions;
    positions.reserve(static_cast<size_t>(gameObject().childCount()));
    for (int k = 0; k < gameObject().childCount(); ++k) {
        eng::GameObject* marker = gameObject().child(k);
        // World positions, stored in child order: moving a child among its siblings moves its ring
        // in the course.
        positions.push_back(marker->transform().position());
        marker->setActive(false);
    }
    // Replaces the stored course as a whole; with no children the list ends up empty.
    levelmanager_->ringPosition = std::move(positions);
}

void CreateLevel_::CreateOldPoints() {
    if (!haveController("CreateOldPoints")) return;
    for (const eng::Vec3& p : levelmanager_->ringPosition) {
        eng::GameObject* cube = eng::Engine::current().createObject("Cube");
        cube->addComponent<eng::MeshRenderer>();  // a box by default
        cube->setParent(&gameObject());
        // Set after the parenting, as a world position, so the cube lands on the stored point
        // whatever the parent's own transform is.
        cube->transform().setPosition(p);
    }
}

void CreateLevel_::RemoveRigidbody() {
    // Only the active markers: hidden ones keep their bodies, as the designer left them.
    for (eng::Rigidbody* body : gameObject().getComponentsInChildren<eng::Rigidbody>(false)) eng::destroy(body);
}

void CreateLevel_::registerType() {
    eng::registerType<CreateLevel_>("CreateLevel_")
        .field("levelmanager_", &CreateLevel_::levelmanager_)
        .action("SetCheckPoints", &CreateLevel_::SetCheckPoints)
        .action("CreateOldPoints", &CreateLevel_::CreateOldPoints)
        .action("RemoveRigidbody", &CreateLevel_::RemoveRigidbody);
}

}  // namespace game
