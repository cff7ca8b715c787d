#pragma once
// The pause panel and the level countdown.
void registerLevelPlayTypes();
