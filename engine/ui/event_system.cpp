/*
 * Turns screen positions into presses, moves, releases and clicks on widgets. Each query walks the
 * shown canvases afresh into a list in draw order and searches it from the back, so hits follow
 * the scene as it is at that moment. pointerDown records which Selectable a pointer id pressed,
 * and moves and lifts go to that widget wherever the pointer has got to. The EventSystem component
 * drives these functions from Input once per frame and keeps its own list of ids, so that it can
 * cancel them when disabled.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>
#include <map>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/navigation.hpp"
#include "engine/ui/selectable.hpp"

namespace eng::ui {

namespace {

// Shared by all callers, not kept per EventSystem. The Ref lets a widget be destroyed while
// pressed: its entry then reads as null.
std::map<int, Ref<Selectable>>& pressedBy() {
    static std::map<int, Ref<Selectable>> m;
    return m;
}

template <class T>
T* firstEnabled(const GameObject& o) {
    for (T* c : o.getComponents<T>())
        if (c->enabled()) return c;
    return nullptr;
}

void walk(GameObject& o, const UiFrame& frame, std::vector<Widget>& out) {
    Graphic* g = firstEnabled<Graphic>(o);
    Selectable* s = firstEnabled<Selectable>(o);
    // Added before its children, so a parent comes earlier in draw order and its children win the
    // hit test.
    if (g || s) out.push_back({&o, g, s, frame});
    for (std::size_t i = 0; i < o.children().size(); ++i) {
        GameObject& ch = *o.children()[i];
        if (!ch.activeSelf() || ch.destroying()) continue;
        walk(ch, childFrame(frame, ch), out);
    }
}

bool hits(const Widget& w, Vec2 pos) {
    bool target = (w.graphic && w.graphic->raycastTarget) || w.selectable;
    if (!target) return false;
    Affine2 inv;
    // Takes the position back into the widget's own space, so the rect test holds under scaling
    // and rotation. A map without an inverse can't be hit.
    return w.frame.toScreen.inverse(inv) && w.frame.rect.contains(inv.apply(pos));
}

}  // namespace

std::vector<Widget> collectWidgets() {
    std::vector<Widget> out;
    Engine* engine = Engine::currentPtr();
    if (!engine) return out;
    std::vector<Canvas*> roots;
    engine->forEachObject([&](GameObject& o) {
        if (o.destroying()) return;
        Canvas* c = o.getComponent<Canvas>();
        if (c && c->enabled() && c->isRoot() && o.activeInHierarchy()) roots.push_back(c);
    }, false);
    // Stable, so canvases of equal order keep the order they were visited in.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* c : roots) walk(c->gameObject(), UiFrame{c->rect(), c->toScreen(), c}, out);
    return out;
}

std::vector<GameObject*> raycastAll(Vec2 pos) {
    std::vector<GameObject*> out;
    std::vector<Widget> widgets = collectWidgets();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if (hits(*it, pos)) out.push_back(it->object);
    return out;
}

GameObject* raycast(Vec2 pos) {
    std::vector<Widget> widgets = collectWidgets();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if (hits(*it, pos)) return it->object;
    return nullptr;
}

Selectable* pointerHandler(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->parent())
        if (Selectable* s = firstEnabled<Selectable>(*o)) return s;
    return nullptr;
}

bool pointerDown(int id, Vec2 pos) {
    // A second press without a lift first releases the old widget, without a click, so it isn't
    // left held by a pointer that has moved on.
    if (pressedBy().count(id)) pointerCancel(id);
    GameObject* top = raycast(pos);
    if (!top) return false;
    Selectable* sel = pointerHandler(top);
    if (sel && sel->isInteractable()) {
        // Recorded before the widget is told, so code run by the press already finds the pointer
        // down.
        pressedBy()[id] = Ref<Selectable>(sel);
        sel->pointerDown(id, pos);
    }
    return true;
}

void pointerMove(int id, Vec2 pos) {
    auto it = pressedBy().find(id);
    if (it == pressedBy().end()) return;
    if (Selectable* sel = it->second.get(); sel && sel->holds(id)) sel->pointerMove(id, pos);
}

namespace {
// Takes the pointer off its widget; the widget if it still held it.
Ref<Selectable> lift(int id, Vec2 pos) {
    auto it = pressedBy().find(id);
    if (it == pressedBy().end()) return {};
    Ref<Selectable> r = it->second;
    // Taken off the map before pointerUp, so that code run by the release can't lift the same
    // pointer twice. The Ref is copied first because the erase ends the iterator.
    pressedBy().erase(it);
    Selectable* sel = r.get();
    if (!sel || !sel->holds(id)) return {};  // gone, or released when it was hidden
    sel->pointerUp(id, pos);
    return r;
}
}  // namespace

bool pointerUp(int id, Vec2 pos) {
    // The release comes before the hit test. Its actions may hide, disable or destroy the widget,
    // and then the checks below find that and no click follows.
    Ref<Selectable> r = lift(id, pos);
    Selectable* sel = r.get();
    if (!sel) return false;
    GameObject* top = raycast(pos);
    // Compares handlers rather than hit objects: a press on a button's label that lifts on its
    // background still clicks the button.
    if (!top || pointerHandler(top) != sel || !sel->isInteractable()) return false;
    sel->pointerClick(pos);
    return true;
}

void pointerCancel(int id) {
    // The widget is told of the lift at a default position, not at the pointer's last one.
    Vec2 pos;
    lift(id, pos);
}

bool click(Vec2 pos) {
    pointerDown(kClickPointer, pos);
    return pointerUp(kClickPointer, pos);
}

bool isPointerDown(int id) { return pressedBy().count(id) > 0; }

// Only forgets the presses: widgets get no pointerUp, unlike with pointerCancel.
void resetPointers() {
    pressedBy().clear();
    clearFocus();
}

// ---------------------------------------------------------------- EventSystem

namespace {
Ref<EventSystem>& currentSystem() {
    static Ref<EventSystem> c;
    return c;
}
}  // namespace

EventSystem* EventSystem::current() {
    EventSystem* c = currentSystem().get();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

void EventSystem::awake() { InputSystem::ensure(Engine::current()); }

void EventSystem::update() {
    // An active system that got here first keeps the slot; otherwise this one takes it. A disabled
    // or destroyed holder makes current() return null, which frees the slot for the next to
    // update.
    if (EventSystem* c = current(); c && c != this) return;
    currentSystem().reset(this);
    auto down = [&](int id, Vec2 p) {
        pointerDown(id, p);
        // Noted even when the press hit nothing; cancelling such an id later does nothing.
        if (std::find(mine_.begin(), mine_.end(), id) == mine_.end()) mine_.push_back(id);
    };
    auto up = [&](int id, Vec2 p, bool cancel) {
        if (cancel) pointerCancel(id);
        else pointerUp(id, p);
        mine_.erase(std::remove(mine_.begin(), mine_.end(), id), mine_.end());
    };
    if (useTouches) {
        std::vector<Touch> touches = Input::touches();
        for (const Touch& t : touches) {
            switch (t.phase) {
                case TouchPhase::Began: down(t.fingerId, t.position); break;
                case TouchPhase::Moved: pointerMove(t.fingerId, t.position); break;
                case TouchPhase::Stationary: break;
                case TouchPhase::Ended: up(t.fingerId, t.position, false); break;
                case TouchPhase::Canceled: up(t.fingerId, t.position, true); break;
            }
        }
    }
    if (useMouse) {
        Vec2 m = Input::mousePosition();
        // The press is handled before the release, so a click that begins and ends within one
        // frame still goes down and then up.
        if (Input::getMouseButtonDown(0)) down(kMousePointer, m);
        else if (Input::getMouseButton(0) && !(m == lastMouse_)) pointerMove(kMousePointer, m);
        if (Input::getMouseButtonUp(0)) up(kMousePointer, m, false);
        lastMouse_ = m;
    }
    if (navigation) navigate();
}

void EventSystem::navigate() {
    auto pressed = [](std::initializer_list<const char*> keys) {
        for (const char* k : keys)
            if (Input::getKeyDown(k)) return true;
        return false;
    };
    // The stick counts once each time it is pushed past half way.
    Vec2 stick{Input::getAxis("pad leftx"), Input::getAxis("pad lefty")};
    // With sign -1, going from -0.4 to -0.7 counts (0.7 > 0.5 and 0.4 <= 0.5); staying at -0.7
    // doesn't.
    auto pushed = [](float now, float before, float sign) { return now * sign > 0.5f && before * sign <= 0.5f; };
    Vec2 dir;
    if (pressed({"up", "pad dpup"}) || pushed(stick.y, lastStick_.y, 1)) dir = {0, 1};
    else if (pressed({"down", "pad dpdown"}) || pushed(stick.y, lastStick_.y, -1)) dir = {0, -1};
    else if (pressed({"left", "pad dpleft"}) || pushed(stick.x, lastStick_.x, -1)) dir = {-1, 0};
    else if (pressed({"right", "pad dpright"}) || pushed(stick.x, lastStick_.x, 1)) dir = {1, 0};
    lastStick_ = stick;
    if (dir.x != 0 || dir.y != 0) moveFocus(dir);
    // Follows the move, so an arrow and Enter in the same frame submit after the focus has moved.
    // Enter wins over Escape.
    if (pressed({"return", "pad a"})) submitFocus();
    else if (pressed({"escape", "pad b"})) cancelFocus();
}

void EventSystem::onDisable() {
    // Walks a copy, since a cancel can run release actions that reach back into this component.
    for (int id : std::vector<int>(mine_)) pointerCancel(id);
    mine_.clear();
    // A waiting system that is disabled must not take the slot from the active one.
    if (currentSystem().get() == this) currentSystem().reset();
}

}  // namespace eng::ui
