#pragma once
// Keyboard and gamepad focus for the UI. The focus moves between the widgets a pointer could
// press: interactable Selectables of the shown canvases whose centre is not covered by another
// widget (so a panel lying over buttons, a confirmation say, keeps the focus inside it). A move
// goes to the nearest such widget in the asked direction, preferring ones straight ahead; with
// no focus (or a focused widget no longer reachable) a move first takes the top-left one.
// Submit clicks the focused widget as a pointer would; cancel clicks the top-most reachable
// Button marked `cancel` (a screen's back control).
#include <vector>

#include "engine/core/math.hpp"
#include "engine/ui/event_system.hpp"

namespace eng::ui {

class Selectable;

// Reachable widgets, in draw order.
std::vector<Widget> navigableWidgets();
// The focused widget when it is still reachable, else nullptr.
Selectable* focused();
void setFocus(Selectable* s);
void clearFocus();
// Direction in screen space (x right, y up). True when the focus is on a widget afterwards.
bool moveFocus(Vec2 direction);
// Clicks the focused widget; true when there was one.
bool submitFocus();
// Clicks the cancel button; true when there was one.
bool cancelFocus();
// The focused widget's frame (for drawing its ring); false when nothing is focused.
bool focusedFrame(UiFrame& out);

}  // namespace eng::ui
