/*
 * Keeps one focus for the whole process and moves or clicks it on behalf of keys and gamepads.
 * Queries collect the widgets afresh and test whether the focused one can still be reached. When
 * it can't, they report no focus but leave the stored reference alone, so the widget has the focus
 * again once it is uncovered. Moving, submitting and cancelling test all collected widgets, while
 * focused() and focusedFrame() test just the focused one.
 */
#include "engine/ui/navigation.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/selectable.hpp"

namespace eng::ui {

namespace {

Ref<Selectable>& focus() {
    static Ref<Selectable> f;
    return f;
}

Vec2 centreOf(const Widget& w) { return w.frame.toScreen.apply(w.frame.rect.center()); }

bool reachable(const Widget& w) {
    if (!w.selectable || !w.selectable->isInteractable()) return false;
    GameObject* top = raycast(centreOf(w));
    // The object hit need not be the widget's own; what counts is that pointerHandler() resolves
    // it to this selectable.
    return top && pointerHandler(top) == w.selectable;
}

// The result points into `ws` and lasts only as long as that vector does. A null `s` can match a
// widget without a selectable, which reachable() then turns down.
const Widget* find(const std::vector<Widget>& ws, const Selectable* s) {
    for (const Widget& w : ws)
        if (w.selectable == s) return &w;
    return nullptr;
}

// Top row first, then leftmost: where a reader starts.
const Widget* firstOf(const std::vector<Widget>& ws) {
    const Widget* best = nullptr;
    for (const Widget& w : ws) {
        if (!best) {
            best = &w;
            continue;
        }
        Vec2 a = centreOf(w), b = centreOf(*best);
        // Centres within one pixel in height count as the same row: at y 300 and 299.5 the smaller
        // x wins, not the higher one.
        if (a.y > b.y + 1 || (std::abs(a.y - b.y) <= 1 && a.x < b.x)) best = &w;
    }
    return best;
}

}  // namespace

std::vector<Widget> navigableWidgets() {
    std::vector<Widget> out;
    for (Widget& w : collectWidgets())
        if (reachable(w)) out.push_back(w);
    return out;
}

// The focused widget if it can still be reached; only its own reachability is tested (one
// raycast, not one per widget: the overlay asks every frame).
static const Widget* reachableFocus(const std::vector<Widget>& all) {
    const Widget* w = find(all, focus().get());
    return w && reachable(*w) ? w : nullptr;
}

Selectable* focused() {
    if (!focus().get()) return nullptr;
    std::vector<Widget> all = collectWidgets();
    const Widget* w = reachableFocus(all);
    return w ? w->selectable : nullptr;
}

void setFocus(Selectable* s) { focus().reset(s); }
void clearFocus() { focus().reset(); }

bool moveFocus(Vec2 dir) {
    std::vector<Widget> ws = navigableWidgets();
    if (ws.empty()) {
        clearFocus();
        return false;
    }
    const Widget* from = find(ws, focus().get());
    if (!from) {
        setFocus(firstOf(ws)->selectable);
        return true;
    }
    float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // A zero direction can't be normalised; the focus stays where it is, which still counts as
    // success.
    if (len <= 0) return true;
    Vec2 d{dir.x / len, dir.y / len};
    Vec2 c = centreOf(*from);
    const Widget* best = nullptr;
    float bestScore = 0;
    for (const Widget& w : ws) {
        if (&w == from) continue;
        Vec2 p = centreOf(w);
        Vec2 v{p.x - c.x, p.y - c.y};
        float along = v.x * d.x + v.y * d.y;
        if (along <= 1) continue;  // not ahead
        float across = std::abs(v.x * d.y - v.y * d.x);
        // Distance to the side costs double. A widget 100 ahead and level scores 100, one 50 ahead
        // but 40 aside scores 130, so the farther one straight ahead wins.
        float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = &w;
            bestScore = score;
        }
    }
    // With nothing ahead the focus stays put, without wrapping round to the far side.
    if (best) setFocus(best->selectable);
    return true;
}

bool submitFocus() {
    std::vector<Widget> ws = navigableWidgets();
    const Widget* w = find(ws, focus().get());
    if (!w) return false;
    w->selectable->pointerClick(centreOf(*w));
    return true;
}

bool cancelFocus() {
    std::vector<Widget> ws = navigableWidgets();
    // Widgets come in draw order, so walking backwards meets the top-most cancel button first.
    for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
        auto* b = dynamic_cast<Button*>(it->selectable);
        if (b && b->cancel) {
            b->click();
            // Stops after one click, since whatever click() sets off may leave `ws` out of date.
            return true;
        }
    }
    return false;
}

bool focusedFrame(UiFrame& out) {
    if (!focus().get()) return false;  // nothing focused: no walk over the UI
    std::vector<Widget> all = collectWidgets();
    const Widget* w = reachableFocus(all);
    if (!w) return false;
    // Copied out because `all` ends with this function; on failure `out` is left untouched.
    out = w->frame;
    return true;
}

}  // namespace eng::ui
