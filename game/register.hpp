#pragma once
// The game's component types, registered with the engine registry once at start-up (before any
// scene is read). Each script adds its registration to registerGameTypes().

void registerGameTypes();
