#pragma once
// Small components the scenes carry besides the game logic: the sky setter, the traffic-spawner
// re-parenter, the audio debug logger and the traffic-light timing holder.
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace game {

// Makes its colour the sky of every camera of the loaded scenes when it starts. The renderer
// has no sky materials: a camera's sky is the colour it clears to.
class SkyboxRenderer : public eng::Component {
public:
    eng::Color _skyboxMaterial{0.53f, 0.72f, 0.9f, 1};
    void start() override;
    static void registerType();
};

// Each time it becomes active, takes the object named "TrafficSpawner" (when one is tagged so)
// under itself at its origin, so the traffic spawner follows this object.
class ChildCreator : public eng::Component {
public:
    void onEnable() override;
    static void registerType();
};

// A debugging aid: every frame, logs each audio source of the scene that is playing.
class AudioDetector : public eng::Component {
public:
    void start() override;
    void update() override;
    static void registerType();

private:
    std::vector<eng::Ref<eng::AudioSource>> sources_;
};

// The timing of a traffic-light group, in seconds.
class TSTrafficLightGroupManager : public eng::Component {
public:
    float greenLightTime = 25;
    float yellowLightTime = 5;
    static void registerType();
};

}  // namespace game
