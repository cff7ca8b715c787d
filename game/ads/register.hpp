#pragma once
namespace game {
// Registers the scripts of game/ads (see game/register.cpp for the pattern).
void registerAdsTypes();
}  // namespace game
