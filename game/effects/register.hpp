#pragma once
// Registers the presentation effects: text effects, the ocean, screenshots and ambient scripts.
void registerEffectsTypes();
