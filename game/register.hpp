#pragma once
// Registers every game script type with the engine's registry. Called once at start-up, after
// the engine's own types; safe to call again.
void registerGameTypes();
