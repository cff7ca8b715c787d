/*
 * Caches a graphic's triangles: mesh() compares the rect, the colour and the subclass's inputs
 * with those of the last build, and runs populateMesh() and then the modifiers only when something
 * differs.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng::ui {

Rect Graphic::rect() const { return frameOf(gameObject()).rect; }
Affine2 Graphic::localToScreen() const { return frameOf(gameObject()).toScreen; }

const std::vector<UIVertex>& Graphic::mesh() {
    Rect r = rect();
    bool changed = dirty_ || !built_ || !(r == lastRect_) || !(color == lastColor_) || inputsChanged();
    if (!changed) return verts_;
    lastRect_ = r;
    // Stored before the modifiers run, so a modifier that alters `color` causes another rebuild on
    // the next read.
    lastColor_ = color;
    built_ = true;
    dirty_ = false;
    verts_.clear();
    populateMesh(verts_, r);
    for (MeshModifier* m : gameObject().getComponents<MeshModifier>()) m->modifyMesh(verts_);
    ++rebuilds_;
    // A modifier that marks the mesh dirty while it runs must not trigger an endless rebuild.
    dirty_ = false;
    return verts_;
}

// A subclass that overrides awake() must call this one too, or the graphic misses its track()
// call.
void Graphic::awake() { UiSystem::ensure(Engine::current()).track(this); }

}  // namespace eng::ui
