#pragma once
// Something the UI draws: a colour, whether pointers hit it, and a mesh in the element's own space
// (canvas units, origin at the pivot, y up) that a renderer maps to the screen with
// localToScreen(). The mesh is a triangle list and is rebuilt only when one of its inputs changed
// (the rect, the colour, the subclass's own values) or when someone marked it dirty; reading it
// or the frame's render phase rebuilds it.
//
// Mesh modifiers: every component on the same object that implements MeshModifier rewrites the
// vertex stream on each rebuild, in component order. They are called whether or not they are
// enabled; a modifier that should pause while disabled checks that itself.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/geometry.hpp"

namespace eng::ui {

struct UIVertex {
    Vec3 position;
    Vec2 uv;  // (0, 0) is the top-left of the texture (the glyph atlas or the sprite)
    Color color;
    bool operator==(const UIVertex&) const = default;
};

class MeshModifier {
public:
    virtual ~MeshModifier() = default;
    virtual void modifyMesh(std::vector<UIVertex>& verts) = 0;
};

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;  // whether pointers hit this element

    // The current mesh, rebuilt first if needed.
    const std::vector<UIVertex>& mesh();
    // Forces a rebuild the next time the mesh is read or at the frame's render phase.
    void markVerticesDirty() { dirty_ = true; }
    bool verticesDirty() const { return dirty_; }
    // How many times the mesh was built (tests and profiling).
    int rebuildCount() const { return rebuilds_; }

    Rect rect() const;
    Affine2 localToScreen() const;

    void awake() override;

protected:
    // Fills `out` (empty on entry) for `rect`.
    virtual void populateMesh(std::vector<UIVertex>& out, const Rect& rect) = 0;
    // True when a subclass input differs from what the last build used.
    virtual bool inputsChanged() { return false; }

private:
    std::vector<UIVertex> verts_;
    Rect lastRect_;
    Color lastColor_;
    bool built_ = false;
    bool dirty_ = true;
    int rebuilds_ = 0;
};

}  // namespace eng::ui
