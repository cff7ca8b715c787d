#pragma once
namespace game {
// Registers the scripts of game/flow (see game/register.cpp for the pattern).
void registerFlowTypes();
}  // namespace game
