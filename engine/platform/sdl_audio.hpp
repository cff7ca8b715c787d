#pragma once
// Sound out of the speakers in windowed play: once per frame the playing sources are mixed for
// the real time that frame took and queued on an SDL audio device. Without a device (a server,
// a virtual display) the game just stays silent.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

class SdlAudioOutput : public EngineSystem {
public:
    static constexpr int kSampleRate = 22050;
    // Opens the default output device; check open() afterwards.
    explicit SdlAudioOutput(Engine& engine);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
    bool open() const { return device_ != 0; }
    void render() override;

private:
    Engine& engine_;
    std::uint32_t device_ = 0;
    double owed_ = 0;  // samples due but not yet mixed (fractions carry over between frames)
    std::vector<float> buffer_;
};

}  // namespace eng
