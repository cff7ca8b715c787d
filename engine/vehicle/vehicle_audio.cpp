/*
 * Turns the car's state into sound: each update derives target levels for engine, boost, tyre
 * screech and road noise, smooths them, and passes them to drive(), which sets the loop on that
 * slot's sound object. Collisions go through impact(), which plays the crash and glass sounds at
 * once. Both paths scale by gain_, which only update() refreshes, so an impact uses the gain of
 * the latest update. The loops need the vehicle that start() looks up. addVehicleSounds builds the
 * sound objects and links them to the slots.
 */
#include "engine/vehicle/vehicle_audio.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/wheel.hpp"

namespace eng {

namespace {
// 0 at from, 1 at to, clamped outside. When to is not above from it becomes a step at to, which
// avoids dividing by zero.
float ramp(float x, float from, float to) { return to > from ? clamp01((x - from) / (to - from)) : (x >= to ? 1.0f : 0.0f); }
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

Ref<GameObject>& VehicleAudio::slotObject(Slot slot) {
    switch (slot) {
        case kEngine: return engine;
        case kScreech: return tyreScreech;
        case kWheelNoise: return wheelNoise;
        case kCrash: return crash;
        case kBoost: return boost;
        case kGlass:
        case kSlotCount: break;
    }
    return glass;
}

AudioSource* VehicleAudio::source(Slot slot) {
    GameObject* obj = slotObject(slot).get();
    if (!obj) return nullptr;
    // A source added later comes after the first one, so only a change of object or the first
    // source's end asks again.
    SourceCache& cache = sources_[slot];
    AudioSource* s = cache.source.get();
    // An object with no source is asked again on each call, so one added later is picked up.
    if (cache.object != obj || !s || s->life().destroyed || &s->gameObject() != obj) {
        cache.object = obj;
        cache.source.reset(s = obj->getComponent<AudioSource>());
    }
    return s;
}

// Sets a loop's level and pitch, starting it if it is not going (a source need not play on
// awake) and leaving it silent while its level is 0.
void VehicleAudio::drive(Slot slot, float volume, float pitch) {
    // A sound object switched off is passed over before its source is sought.
    GameObject* obj = slotObject(slot).get();
    if (!obj || !obj->activeInHierarchy()) return;
    AudioSource* s = source(slot);
    if (!s || !s->enabled()) return;
    s->setVolume(volume * gain_);
    s->pitch = pitch;
    // A paused source is left alone: play() here would undo a pause made elsewhere.
    if (volume > 0 && !s->isPlaying() && !s->isPaused()) {
        s->loop = true;
        s->play();
    }
}

void VehicleAudio::holdLoops(bool paused) {
    // Crash and glass are not held; they are short sounds that play out.
    for (Slot slot : {kEngine, kScreech, kWheelNoise, kBoost})
        if (AudioSource* s = source(slot)) paused ? s->pause() : s->unPause();
    paused_ = paused;
}

void VehicleAudio::start() { vehicle_.reset(gameObject().getComponent<VehicleController>()); }

float VehicleAudio::distanceFade() {
    // Written so that NaN, like 0 or less, switches the fade off.
    if (!(hearingDistance > 0)) return 1;
    if (!listener_ || !listener_->activeInHierarchy()) {
        listener_.reset();
        // Unscaled time, so slow motion does not stretch the wait between searches. Until a
        // listener is found the car plays at full gain.
        listenerSearch_ -= Time::unscaledDeltaTime();
        if (listenerSearch_ > 0) return 1;
        listenerSearch_ = 1;  // a scene without a listener is not searched every frame
        if (auto* l = findObjectOfType<AudioListener>()) listener_.reset(&l->gameObject());
        else listener_.reset(findWithTag("MainCamera"));
        if (!listener_) return 1;
    }
    float d = (listener_->transform().position() - transform().position()).length();
    // With hearingDistance 100 the sound is full up to 10 m and gone at 100 m; at 55 m the ramp is
    // half way and squaring gives 0.25.
    float fade = 1.0f - ramp(d, 0.1f * hearingDistance, hearingDistance);
    return fade * fade;
}

void VehicleAudio::update() {
    // Runs before the vehicle check and returns early, so the smoothed levels stay frozen during a
    // pause and carry on from there.
    if (Time::timeScale() <= 0) {
        if (!paused_) holdLoops(true);
        return;
    }
    if (paused_) holdLoops(false);
    VehicleController* car = vehicle_.get();
    if (!car) return;
    gain_ = loudness * distanceFade();
    // The share of the remaining gap closed this frame. The cap at 1 keeps a long frame from
    // overshooting the target.
    float follow = std::min(1.0f, response * Time::unscaledDeltaTime());

    if (VehicleEngine* e = car->engine()) {
        float revs = ramp(e->rpm(), e->idleRpm, e->maxRpm);
        enginePitch_ = idlePitch + (maxPitch - idlePitch) * revs;
        float load = idleVolume + (fullThrottleVolume - idleVolume) * e->throttle();
        // Revs add only the last 15 percent of the level; the throttle sets the rest.
        engineVolume_ += (load * (0.85f + 0.15f * revs) - engineVolume_) * follow;
        drive(kEngine, engineVolume_, enginePitch_);

        bool on = e->boosting();
        if (on && !boosting_)
            if (AudioSource* s = source(kBoost); s && s->gameObject().activeInHierarchy()) s->play();  // each boost starts afresh
        boosting_ = on;
        boost_ += ((on ? boostVolume : 0.0f) - boost_) * follow;
        // Smoothing only creeps towards 0, and drive() restarts a stopped loop at any level above
        // 0, so the tail is cut off here.
        if (!on && boost_ < 0.01f) boost_ = 0;
        drive(kBoost, boost_, 1.0f);
    }

    float slip = 0;
    // The worst wheel on the ground sets the screech, so one locked or spinning wheel is enough.
    // Wheels in the air are skipped, as they have no road to slide on.
    for (const Ref<Wheel>& w : car->wheels)
        if (w && w->grounded()) slip = std::max(slip, std::hypot(finite(w->sidewaysSlip()), finite(w->forwardSlip())));
    float screechTarget = screechVolume * ramp(slip, screechSlipStart, screechSlipFull);
    screech_ += (screechTarget - screech_) * follow;
    drive(kScreech, screech_, 0.9f + 0.25f * ramp(slip, screechSlipStart, 2 * screechSlipFull));

    float ground = car->groundedWheels() > 0 ? ramp(finite(car->speed()), 0, wheelNoiseFullSpeed) : 0.0f;
    // The square root brings the noise in early: a quarter of the full speed already gives half
    // the volume.
    wheelNoise_ += (wheelNoiseVolume * std::sqrt(ground) - wheelNoise_) * follow;
    drive(kWheelNoise, wheelNoise_, 0.7f + 0.6f * ground);
}

void VehicleAudio::onCollisionEnter(Collision& c) { impact(c.impactSpeed()); }

void VehicleAudio::impact(float speed) {
    if (!(speed >= knockImpactSpeed)) return;
    // An impact may come before start() has filled vehicle_, so the controller is looked up
    // directly then.
    VehicleController* car = vehicle_ ? vehicle_.get() : gameObject().getComponent<VehicleController>();
    float crashSpeed = car ? car->crashImpactSpeed : 7.0f;
    if (AudioSource* s = source(kCrash); s && s->gameObject().activeInHierarchy()) {
        bool heavy = speed >= crashSpeed;
        s->clip = heavy ? crashClip : knockClip;
        // With a crash speed of 7, a hit at 7 m/s plays the crash clip at 0.6 and one at 14 or
        // more at 1.0. Below 7 the knock clip rises from 0.35 to nearly 1.0.
        float strength = heavy ? 0.6f + 0.4f * ramp(speed, crashSpeed, 2 * crashSpeed)
                               : 0.35f + 0.65f * ramp(speed, knockImpactSpeed, crashSpeed);
        s->setVolume(strength * gain_);
        s->pitch = 1;
        s->play();
    }
    // Checked apart from the crash sound, so glass can break on top of it, or alone when there is
    // no crash source.
    if (speed >= glassImpactSpeed)
        if (AudioSource* s = source(kGlass); s && s->gameObject().activeInHierarchy()) {
            s->setVolume(glassVolume * gain_);
            s->play();
        }
}

VehicleAudio* addVehicleSounds(GameObject& root) {
    auto* driver = root.addComponent<VehicleAudio>();
    struct Sound {
        Ref<GameObject> VehicleAudio::*slot;
        const char* name;
        const char* clip;
        bool loop;
    };
    const Sound sounds[] = {{&VehicleAudio::engine, "Engine Sound", "engine_loop", true},
                            {&VehicleAudio::tyreScreech, "Tyre Screech", "tyre_screech", true},
                            {&VehicleAudio::wheelNoise, "Wheel Noise", "road_noise", true},
                            {&VehicleAudio::boost, "Boost Sound", "boost", true},
                            {&VehicleAudio::crash, "Crash Sound", "impact_heavy", false},
                            {&VehicleAudio::glass, "Glass Break", "glass_break", false}};
    for (const Sound& s : sounds) {
        auto child = std::make_unique<GameObject>(s.name);
        auto* src = child->addComponent<AudioSource>();
        src->clip = s.clip;
        src->loop = s.loop;
        // Loops start with the object, silent, and update() only raises their level; the one-shots
        // wait for impact().
        src->playOnAwake = s.loop;
        src->setVolume(0);
        (driver->*s.slot).reset(child.get());
        // The slot has to be set before this, since child is empty once it is moved.
        root.adoptChild(std::move(child));
    }
    return driver;
}

}  // namespace eng
