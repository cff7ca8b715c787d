#include "game/register.hpp"

// The registration list of the game's scripts; it grows as the scripts are written.
void registerGameTypes() {}
