#pragma once
namespace game {
// The main menu, the selection screens and the garage.
void registerMenusTypes();
}  // namespace game
