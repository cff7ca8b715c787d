/*
 * Keeps the ids of the pointers holding a widget and turns them into one pressStarted when the
 * list first fills and one pressEnded when it empties.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>

namespace eng::ui {

bool Selectable::holds(int id) const { return std::find(pointers_.begin(), pointers_.end(), id) != pointers_.end(); }

void Selectable::pointerDown(int id, Vec2 pos) {
    if (holds(id)) return;
    pointers_.push_back(id);
    if (pointers_.size() == 1) pressStarted(pos);
}

void Selectable::pointerUp(int id, Vec2 /*pos*/) {
    auto it = std::find(pointers_.begin(), pointers_.end(), id);
    if (it == pointers_.end()) return;
    pointers_.erase(it);
    if (pointers_.empty()) pressEnded();
}

void Selectable::releaseAll() {
    if (pointers_.empty()) return;
    // Cleared before the hook runs, so isPressed() is already false inside pressEnded.
    pointers_.clear();
    pressEnded();
}

void Selectable::onDisable() { releaseAll(); }

}  // namespace eng::ui
