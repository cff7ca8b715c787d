#pragma once
// The game's build settings: every key, its kind and its default. assets/build_settings.json
// sets them for a release; docs/build_settings.md says what each one means.
#include "engine/services/build_settings.hpp"

// Declares every key of the game on `settings`, each with a working default, so a missing or
// partly refused settings file still leaves a playable game.
void declareGameSettings(eng::BuildSettings& settings);
