#pragma once
namespace game {
// Registers the scripts of game/level (see game/register.cpp for the pattern).
void registerLevelTypes();
}  // namespace game
