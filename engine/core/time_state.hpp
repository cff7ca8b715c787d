#pragma once
// The engine's clocks: game time (scaled), real time, the fixed step and the frame count.
#include <cstdint>

namespace eng {

struct TimeState {
    float deltaTime = 0;          // game time of this frame (fixed step inside physics steps)
    float unscaledDeltaTime = 0;  // real time of this frame, after the clamp
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are clamped to this
    double time = 0;           // game seconds since start
    double unscaledTime = 0;   // real seconds since start
    double fixedTime = 0;
    double accumulator = 0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    int maxStepsPerFrame = 17;
};

}  // namespace eng
