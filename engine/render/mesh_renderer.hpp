#pragma once
// Draws a mesh at its object's transform (position, rotation, scale): a primitive shape or a
// mesh given as lists. Colour alpha below 1 draws it see-through, after the solid meshes.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace eng {

class MeshRenderer : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color = Color::white();
    bool visible = true;
    Material material = Material::None;  // a painted texture, tinted by the colour

    // A custom mesh (shape becomes Custom). Normals may be empty: they are then computed.
    void setMesh(std::vector<Vec3> vertices, std::vector<int> indices, std::vector<Vec3> normals = {});
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    void setVertices(std::vector<Vec3> v);
    void setIndices(std::vector<int> i);
    void setNormals(std::vector<Vec3> n);

    // A mesh its owner rewrites in place (bumping its version); shape becomes Custom and the
    // lists above are not used while it is set. nullptr goes back to the lists.
    void setDynamicMesh(std::shared_ptr<const Mesh> mesh);

    // The mesh to draw, or nullptr when a custom mesh's lists are wrong (logged once per change);
    // an unknown shape number draws a box (logged once).
    std::shared_ptr<const Mesh> mesh() const;

    static void registerType();

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    std::vector<Vec3> normals_;
    mutable std::shared_ptr<const Mesh> custom_;
    std::shared_ptr<const Mesh> dynamic_;
    mutable bool dirty_ = true;
    mutable bool warnedShape_ = false;
};

}  // namespace eng
