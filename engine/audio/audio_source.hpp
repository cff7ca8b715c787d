#pragma once
// Sound sources and the global volume. A source plays a clip from the clip library by name; its
// state (playing, paused, play head, loop, volume, pitch, mute) is kept exactly whether or not a
// sound device exists, so headless runs and tests see what a player would hear.
//
// Time: the play head advances with real (unscaled) frame time times |pitch|, because sound goes
// on while the game is paused (time scale 0); a one-shot clip stops by itself in the first frame
// in which its play head reaches the clip's length. The frame in which play() is called does not
// advance it, so a clip always lasts its length from the next frame on, whatever the update
// order of the scripts.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/component.hpp"

namespace eng {

class AudioSource : public Component {
public:
    std::string clip;         // name in the clip library
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // play when shown: starts each time the object becomes active
    float pitch = 1;          // playback speed; 0 holds the play head
    AudioBus bus = AudioBus::Effects;  // the volume setting it follows (music or effects)

    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1

    // Starts the clip from its beginning (again, if it was playing). Refused with a warning on a
    // source whose object is inactive or which is disabled, or when no clip has that name.
    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    // Seconds into the clip.
    double time() const { return time_; }
    void setTime(double seconds);

    // What a mixer applies: volume x global volume x the player's master and bus volumes, or 0
    // when muted.
    float effectiveVolume() const;
    // The clip being played (nullptr when stopped or never started).
    const std::shared_ptr<const AudioClip>& playingClip() const { return current_; }

    // Every source that is playing or paused, in the order they started.
    static std::vector<AudioSource*> activeSources();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

private:
    float volume_ = 1;
    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    std::int64_t startFrame_ = -1;
    std::shared_ptr<const AudioClip> current_;
};

// The listener: the global volume every source is multiplied by (sound on/off settings use it).
// A scene may carry one as a component on its camera; the volume is process-wide either way.
class AudioListener : public Component {
public:
    static float volume() { return volume_; }
    static void setVolume(float v);  // clamped to 0..1

private:
    friend void registerAudioTypes();
    static inline float volume_ = 1;
};

void registerAudioTypes();

}  // namespace eng
