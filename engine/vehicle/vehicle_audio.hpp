#pragma once
// The sound driver of a car: it sits on the vehicle root and plays the car's six sound objects
// (each carrying an AudioSource) from what the car does.
//  - engine: a loop pitched from idlePitch at idle RPM to maxPitch at maxRpm, louder with the
//    throttle (the engine under load);
//  - tyre screech: a loop whose volume follows the largest slip of a wheel on the ground, from
//    screechSlipStart to screechSlipFull m/s;
//  - wheel noise: a loop that grows with speed while a wheel is on the ground;
//  - boost: a loop that starts with the boost and fades out after it;
//  - crash: a one-shot by impact strength (approach speed along the contact normal): knockClip
//    from knockImpactSpeed, crashClip from the vehicle root's crashImpactSpeed, both louder the
//    harder the hit;
//  - glass: a one-shot on impacts of glassImpactSpeed or more.
// Every volume is multiplied by `loudness` (traffic and chase cars run quieter) and, when
// hearingDistance is above 0, fades with the distance to the listener (the object of an
// AudioListener, else the camera tagged "MainCamera"): full up to a tenth of it, silent beyond
// it (a car far down the road is not heard at all). Mute flags are
// left alone (sound settings own them). While the game is paused (time scale 0) the loops pause
// and resume with it. A missing object, or one without a source, is skipped.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace eng {

class AudioSource;
class GameObject;
class VehicleController;

class VehicleAudio : public Component {
public:
    Ref<GameObject> tyreScreech, wheelNoise, crash, boost, glass, engine;

    float loudness = 1;
    float hearingDistance = 0;         // m; 0: heard everywhere at full loudness
    float idlePitch = 0.6f;
    float maxPitch = 2.3f;
    float idleVolume = 0.35f;          // throttle closed
    float fullThrottleVolume = 0.8f;
    float screechSlipStart = 2.5f;     // m/s of slip at a contact
    float screechSlipFull = 8;
    float screechVolume = 0.7f;
    float wheelNoiseFullSpeed = 35;    // m/s
    float wheelNoiseVolume = 0.45f;
    float boostVolume = 0.7f;
    float knockImpactSpeed = 2;        // m/s along the contact normal
    float glassImpactSpeed = 12;
    float glassVolume = 0.8f;
    std::string knockClip = "impact_light";
    std::string crashClip = "impact_heavy";
    float response = 10;               // 1/s: how fast the loops' levels follow the car

    // What the driver last set (for HUDs and tests).
    float enginePitch() const { return enginePitch_; }
    float engineVolume() const { return engineVolume_; }
    float screechLevel() const { return screech_; }
    float wheelNoiseLevel() const { return wheelNoise_; }
    float boostLevel() const { return boost_; }

    void start() override;
    void update() override;
    void onCollisionEnter(Collision& c) override;
    // An impact at `speed` m/s: the knock, the crash and the glass by their thresholds.
    void impact(float speed);

private:
    // The six sound objects by slot; the loops ask for their source every frame.
    enum Slot { kEngine, kScreech, kWheelNoise, kCrash, kBoost, kGlass, kSlotCount };
    Ref<GameObject>& slotObject(Slot slot);
    // The slot object's first AudioSource, remembered until the object or that source changes.
    AudioSource* source(Slot slot);
    struct SourceCache {
        const GameObject* object = nullptr;
        Ref<AudioSource> source;
    };
    SourceCache sources_[kSlotCount];
    void drive(Slot slot, float volume, float pitch);
    void holdLoops(bool paused);
    float distanceFade();

    Ref<VehicleController> vehicle_;
    Ref<GameObject> listener_;
    float listenerSearch_ = 0;  // real seconds until the listener is looked up again
    float gain_ = 1;            // loudness x distance fade, this frame
    float enginePitch_ = 0, engineVolume_ = 0, screech_ = 0, wheelNoise_ = 0, boost_ = 0;
    bool paused_ = false;
    bool boosting_ = false;
};

// Gives `root` the six sound objects (children named "Engine Sound", "Tyre Screech", "Wheel Noise",
// "Boost Sound", "Crash Sound", "Glass Break", each with a source on its built-in clip: the four
// loops playing silently, the one-shots waiting) and a VehicleAudio wired to them.
VehicleAudio* addVehicleSounds(GameObject& root);

}  // namespace eng
