#pragma once
// One source of circular waves on the ocean: a ring whose outer edge runs out at `speed` from
// the moment it starts until DecayDistance, and whose inner edge follows once Lifetime is over;
// it is finished when the inner edge catches up. Heights fade with distance and age.
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"

namespace game {

struct WaveEmitter {
    eng::Vec2 Position{0, 0};  // x: world x, y: world z of the centre
    float Lifetime = 0;        // seconds it emits
    float CurrentTime = 0;     // its age in seconds; may start above 0
    float Frequency = 0;       // per second
    float WaveLength = 0;      // world units
    float Amplitude = 0;       // world units
    float DecayDistance = 0;   // the waves are gone this far from the centre

    // Derived by Update.
    float speed = 0;
    float frequencyRadians = 0;
    float minRadiusSquared = 0;
    float maxRadiusSquared = 0;
    float MaxRadius = 0;
    bool HasWaves = false;

    void Update(float deltaTime);
    float GetWaveHeight(float x, float y) const;
};

void registerWaveEmitterRecord();

}  // namespace game
ENG_RECORD(game::WaveEmitter);
