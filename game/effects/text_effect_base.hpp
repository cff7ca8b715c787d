#pragma once
// Base of the text effects: components beside a UI Text that rewrite its vertex stream on every
// rebuild of the text's mesh, moving, turning or scaling each character about an anchor point of
// its own quad. The text lays out six vertices per character (top-left, top-right, bottom-right,
// bottom-right, bottom-left, top-left), so character k owns vertices 6k..6k+5.
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/effects/object_pool.hpp"

namespace game::TextEffect {

using eng::ui::UIVertex;

enum class AlignmentType {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 10,
    MiddleCenter = 11,
    MiddleRight = 12,
    LowerLeft = 20,
    LowerCenter = 21,
    LowerRight = 22,
};

// The anchor of the quad starting at `quad` (six vertices); (0, 0) for a value outside the table.
eng::Vec2 anchorOf(const UIVertex* quad, AlignmentType alignment);

// The wrap of moves into a rect, worked out once per stream.
struct RectWrap {
    explicit RectWrap(const eng::ui::Rect& rect);
    // The point moved into the rect: one pushed past an edge re-enters from the opposite one.
    // A rect of no width (or height) does not wrap that axis.
    eng::Vec2 operator()(eng::Vec2 moved) const;
    float width, height, pivotX, pivotY, invWidth, invHeight;
};

// What one character's six vertices become (z is set to 0 in every case).
void moveQuad(UIVertex* quad, eng::Vec2 anchor, eng::Vec2 distance, const RectWrap& wrap);
void rotateQuad(UIVertex* quad, eng::Vec2 anchor, float degrees);
void scaleQuad(UIVertex* quad, eng::Vec2 anchor, eng::Vec2 scale);

class TextEffectBase : public eng::Component, public eng::ui::MeshModifier {
public:
    eng::Ref<eng::ui::Text> _textGraphic;            // looked up on first use
    eng::Ref<eng::ui::RectTransform> _rectTransform;  // looked up on first use

    void awake() override;
    // Every rebuild of the text's mesh, enabled or not: the stream goes through a pooled list.
    void modifyMesh(std::vector<UIVertex>& verts) override;
    virtual void Modify(std::vector<UIVertex>& stream) = 0;
    virtual void BeforAwake() {}
    // Asks the text to rebuild its vertices (nothing without a text).
    void SetVerticesDirty();

    static void registerType();

protected:
    eng::ui::Text* textGraphic();
    // The element's own rect (origin at the pivot); the text's frame when there is no RectTransform.
    eng::ui::Rect rect();
    // For each parameter that differs from its cached copy: copy it and mark the vertices dirty.
    template <class T>
    void refresh(const T& value, T& cache) {
        if (value == cache) return;
        cache = value;
        SetVerticesDirty();
    }
};

}  // namespace game::TextEffect
