#pragma once
namespace game {
// Registers the scripts of game/effects (see game/register.cpp for the pattern).
void registerEffectsTypes();
}  // namespace game
