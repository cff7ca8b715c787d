#include "game/effects/wave_emitter.hpp"

#include <algorithm>
#include <cmath>

namespace game {

void WaveEmitter::Update(float deltaTime) {
    CurrentTime += deltaTime;
    speed = WaveLength * Frequency;
    frequencyRadians = Frequency * 3.1415927f * 2;
    float inner = std::max(0.0f, (CurrentTime - Lifetime) * speed);
    minRadiusSquared = inner * inner;
    float outer = std::min(DecayDistance, CurrentTime * speed);
    maxRadiusSquared = outer * outer;
    MaxRadius = outer;
    HasWaves = minRadiusSquared < maxRadiusSquared;
}

float WaveEmitter::GetWaveHeight(float x, float y) const {
    // A finished ring contributes nothing (its one remaining radius is where the age factor is
    // 0); saying so up front keeps degenerate values (no speed, no lifetime) from dividing by 0.
    if (!HasWaves) return 0;
    float dx = x - Position.x, dy = y - Position.y;
    float d2 = dx * dx + dy * dy;
    if (d2 < minRadiusSquared || d2 > maxRadiusSquared) return 0;
    float d = std::sqrt(d2);
    float t = CurrentTime - d / speed;
    return std::sin(frequencyRadians * t) * Amplitude * (1 - d / DecayDistance) * (1 - t / Lifetime);
}

void registerWaveEmitterRecord() {
    eng::registerRecord<WaveEmitter>("WaveEmitter")
        .field("Position", &WaveEmitter::Position)
        .field("Lifetime", &WaveEmitter::Lifetime)
        .field("CurrentTime", &WaveEmitter::CurrentTime)
        .field("Frequency", &WaveEmitter::Frequency)
        .field("WaveLength", &WaveEmitter::WaveLength)
        .field("Amplitude", &WaveEmitter::Amplitude)
        .field("DecayDistance", &WaveEmitter::DecayDistance);
}

}  // namespace game
