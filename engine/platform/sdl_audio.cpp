#include "engine/platform/sdl_audio.hpp"

#include <SDL.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"

namespace eng {

SdlAudioOutput::SdlAudioOutput(Engine& engine) : engine_(engine) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::info("audio: no sound device (", SDL_GetError(), "); playing silently");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (device_ == 0) {
        log::info("audio: no sound device (", SDL_GetError(), "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
    engine_.addSystem(this);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ == 0) return;
    engine_.removeSystem(this);
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::render() {
    // Sources play in real time, so the frame's real length decides how much is mixed.
    owed_ += engine_.time().unscaledDeltaTime * kSampleRate;
    int frames = static_cast<int>(owed_);
    owed_ -= frames;
    if (frames <= 0) return;
    // A long stall would pile up latency: keep at most a quarter second queued.
    const Uint32 queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
    if (queued > kSampleRate / 4) return;
    buffer_.assign(static_cast<size_t>(frames), 0.0f);
    mixAudio(buffer_.data(), frames, kSampleRate);  // limited: stays within -1..1
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
}

}  // namespace eng
