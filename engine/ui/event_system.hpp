#pragma once
// Pointer and touch input for the UI. Positions are screen pixels (origin lower-left, y up).
//
// Hit-testing: the widgets of every root canvas that is shown, top-most first. Canvases with a
// higher sortOrder are on top (equal orders: later in the hierarchy on top); inside a canvas,
// later siblings and children draw over earlier ones and their parents. A widget is an object
// with a Graphic (hit when raycastTarget is set) or a Selectable; hidden objects and disabled
// components take no part. A pointer goes to the top-most widget under it, and from there to the
// nearest Selectable on it or above it, so a label inside a button presses the button while a
// panel lying over buttons blocks them.
//
// Pointers are independent: each id (a finger, the mouse) presses its own widget and releases it
// when it lifts, so a pedal and a steering button can be held at once.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng::ui {

class Graphic;
class Selectable;

inline constexpr int kMousePointer = -1;
inline constexpr int kClickPointer = -2;  // the pointer click() uses

struct Widget {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;        // its first enabled graphic, if any
    Selectable* selectable = nullptr;  // its first enabled selectable, if any
    UiFrame frame;
};

// Every widget of the shown canvases, in draw order (first drawn first).
std::vector<Widget> collectWidgets();
// The objects hit at `pos`, top-most first.
std::vector<GameObject*> raycastAll(Vec2 pos);
GameObject* raycast(Vec2 pos);
// The widget that handles a pointer hitting `obj`: the nearest enabled Selectable on it or above.
Selectable* pointerHandler(GameObject* obj);

// A pointer goes down; true when it landed on a widget (even one that ignores it). The widget
// under it is pressed when it is interactable.
bool pointerDown(int pointerId, Vec2 pos);
void pointerMove(int pointerId, Vec2 pos);
// The pointer lifts; its widget is released, and clicked if the pointer is still over it and it
// is still interactable. True when it clicked.
bool pointerUp(int pointerId, Vec2 pos);
// Lifts the pointer without a click (a cancelled touch).
void pointerCancel(int pointerId);
// Press and release at one place; true when something was clicked.
bool click(Vec2 pos);
bool isPointerDown(int pointerId);
// Forgets every pointer and the keyboard focus (tests; a new launch).
void resetPointers();

// Feeds the Input touches and the left mouse button to the functions above, once per frame. Only
// one works at a time: the first to run while no other is active (a second one in a scene, say
// in a menu loaded over another, waits until the first goes).
class EventSystem : public Component {
public:
    bool useTouches = true;
    bool useMouse = true;
    // Keyboard and gamepad focus (navigation.hpp): arrows, the d-pad or the left stick move it,
    // Enter or pad A clicks, Escape or pad B cancels. Off by default: in a level the arrows and
    // pad A drive the car.
    bool navigation = false;

    void awake() override;
    void update() override;
    void onDisable() override;
    static EventSystem* current();

private:
    void navigate();
    std::vector<int> mine_;  // pointers this component put down
    Vec2 lastStick_;
    Vec2 lastMouse_;
};

}  // namespace eng::ui
