/*
 * Decides which mesh a renderer shows: a shared primitive, a mesh its owner supplies, or one built
 * from the stored lists. Setters only store data and mark it dirty; mesh() does the building when
 * asked and caches the result, so lists changed one after another are checked together.
 */
#include "engine/render/mesh_renderer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

void MeshRenderer::setMesh(std::vector<Vec3> vertices, std::vector<int> indices, std::vector<Vec3> normals) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    normals_ = std::move(normals);
    shape = PrimitiveShape::Custom;
    dirty_ = true;
}

void MeshRenderer::setVertices(std::vector<Vec3> v) {
    // Leaves `shape` alone: while it names a primitive, the lists are stored but not drawn.
    vertices_ = std::move(v);
    dirty_ = true;
}
void MeshRenderer::setIndices(std::vector<int> i) {
    indices_ = std::move(i);
    dirty_ = true;
}
void MeshRenderer::setNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    dirty_ = true;
}

void MeshRenderer::setDynamicMesh(std::shared_ptr<const Mesh> mesh) {
    dynamic_ = std::move(mesh);
    shape = PrimitiveShape::Custom;
    // Marks the lists for a rebuild, so passing nullptr later does not bring back a stale mesh.
    dirty_ = true;
}

std::shared_ptr<const Mesh> MeshRenderer::mesh() const {
    if (shape != PrimitiveShape::Custom) {
        if (static_cast<int>(shape) >= 0 && shape < PrimitiveShape::Custom) return primitiveMesh(shape);
        if (!warnedShape_) {
            warnedShape_ = true;
            log::warn("MeshRenderer on '", gameObject().name(), "': unknown shape ", static_cast<int>(shape),
                      ", drawing a box");
        }
        return primitiveMesh(PrimitiveShape::Box);
    }
    if (dynamic_) return dynamic_;
    if (dirty_) {
        // Cleared before the build, so wrong lists are reported once and not on each call. A
        // failure also replaces the previous mesh with nullptr.
        dirty_ = false;
        std::string error;
        custom_ = meshFromLists(vertices_, indices_, normals_, error);
        if (!custom_)
            log::error("MeshRenderer on '", gameObject().name(), "': custom mesh not drawn: ", error);
    }
    return custom_;
}

void MeshRenderer::registerType() {
    // The eng:: prefix is needed because this method hides the free function of the same name. The
    // lists go through their setters so that loading marks them dirty; it does not switch `shape`
    // to Custom.
    eng::registerType<MeshRenderer>("MeshRenderer")
        .field("shape", &MeshRenderer::shape, primitiveShapeNames())
        .field("color", &MeshRenderer::color)
        .field("visible", &MeshRenderer::visible)
        .field("material", &MeshRenderer::material, materialNames())
        .property<std::vector<Vec3>>(
            "vertices", [](const MeshRenderer& r) { return r.vertices(); },
            [](MeshRenderer& r, const std::vector<Vec3>& v) { r.setVertices(v); })
        .property<std::vector<int>>(
            "indices", [](const MeshRenderer& r) { return r.indices(); },
            [](MeshRenderer& r, const std::vector<int>& v) { r.setIndices(v); })
        .property<std::vector<Vec3>>(
            "normals", [](const MeshRenderer& r) { return r.normals(); },
            [](MeshRenderer& r, const std::vector<Vec3>& v) { r.setNormals(v); });
}

}  // namespace eng
