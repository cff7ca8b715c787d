#pragma once
namespace game {
// Registers the scripts of game/objects (see game/register.cpp for the pattern).
void registerObjectsTypes();
}  // namespace game
