// The car's sound driver: engine pitch and level from RPM and throttle, screech from slip,
// impacts by strength, boost, and the loops holding while the game is paused.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/vehicle/vehicle_audio.hpp"
#include "vehicle_support.hpp"

using namespace eng;
using namespace vehicletest;

namespace {
// Drives a simulated car and compares the driver's own levels with what its audio sources play.
// Setup lays the ground before the car and runs a second of frames, so tests begin with the car
// settled on its wheels. Most tests then set inputs on the controller, step frames and read the
// result; the impact cases instead report a contact to the physics world directly.
struct Sound : ::testing::Test, DrivingFixture {
    VehicleController* v = nullptr;
    VehicleAudio* audio = nullptr;
    void SetUp() override {
        ground();
        v = car();
        audio = v->gameObject().getComponent<VehicleAudio>();
        ASSERT_NE(audio, nullptr);
        settle();
    }
    static AudioSource* src(const Ref<GameObject>& o) { return o->getComponent<AudioSource>(); }
    // A source counts as sounding only if it is playing the named clip at a volume above zero, so
    // a loop left running at zero does not count. The clip is tested for null before its name is
    // read.
    bool sounding(const Ref<GameObject>& o, const std::string& clip) {
        AudioSource* s = src(o);
        return s->isPlaying() && s->playingClip() && s->playingClip()->name() == clip && s->effectiveVolume() > 0;
    }
};
}  // namespace

TEST_F(Sound, EnginePitchRisesWithRpmAndTheLevelWithThrottle) {
    AudioSource* e = src(audio->engine);
    EXPECT_TRUE(e->isPlaying());
    EXPECT_TRUE(e->loop);
    EXPECT_NEAR(audio->enginePitch(), audio->idlePitch, 0.05f);
    float idleVolume = e->volume();
    EXPECT_GT(idleVolume, 0.2f);

    float lastRpm = v->engine()->rpm(), lastPitch = audio->enginePitch();
    int rises = 0;
    v->setAccelInput(1);
    // Six stretches of 15 frames each, 1.5 seconds of full throttle in all.
    for (int i = 0; i < 6; ++i) {
        drive(0.25f);
        float rpm = v->engine()->rpm();
        // Pitch is compared only across a clear climb: 3000 to 3040 rpm is skipped, 3000 to 3100
        // is checked. Flat or falling stretches still update the last values, so the next
        // comparison starts from them.
        if (rpm > lastRpm + 50) {
            EXPECT_GT(audio->enginePitch(), lastPitch) << "at " << rpm << " rpm";
            ++rises;
        }
        lastRpm = rpm;
        lastPitch = audio->enginePitch();
    }
    // Without this count the loop could pass without comparing any pitch.
    EXPECT_GE(rises, 2);
    EXPECT_FLOAT_EQ(e->pitch, audio->enginePitch());  // what the mixer plays
    EXPECT_GT(e->volume(), idleVolume + 0.2f);         // under load
    EXPECT_LE(audio->enginePitch(), audio->maxPitch);
}

TEST_F(Sound, ScreechFollowsSlipInAHandbrakeSlide) {
    // Switched off so that the assist has no part in the slide the inputs provoke.
    v->gameObject().getComponent<DriftAssist>()->setEnabled(false);
    v->setAccelInput(1);
    drive(4.0f);
    EXPECT_LT(audio->screechLevel(), 0.05f);  // rolling straight: no slip
    EXPECT_GT(audio->wheelNoiseLevel(), 0.2f);
    v->setAccelInput(0);
    v->setSteerInput(1);
    v->setEbrakeInput(1);
    float loudest = 0;
    // Keeps the peak over 60 frames, since the slide may already be fading by the last one.
    drive(1.0f, [&] { loudest = std::max(loudest, audio->screechLevel()); });
    EXPECT_GT(loudest, 0.3f);
    EXPECT_TRUE(sounding(audio->tyreScreech, "tyre_screech"));
    v->setSteerInput(0);
    v->setEbrakeInput(0);
    // Linear and angular velocity are both cleared, as a car still spinning would keep its tyres
    // slipping. The second of frames that follows gives the levels time to fall.
    v->body()->setVelocity({});
    v->body()->setAngularVelocity({});
    drive(1.0f);
    EXPECT_LT(audio->screechLevel(), 0.05f);  // stopped: quiet again
    EXPECT_LT(audio->wheelNoiseLevel(), 0.05f);
}

TEST_F(Sound, ImpactsSoundByStrength) {
    GameObject* wall = engine.createObject("Wall");
    // Centred at 1.5 with a height of 3, the wall stands on the ground's top face at y 0. It
    // serves first as the other party in the reported contacts, then as a real obstacle.
    wall->transform().setPosition({0, 1.5f, 40});
    auto* box = wall->addComponent<BoxCollider>();
    box->setSize({20, 3, 1});
    Collider& shell = *v->gameObject().getComponent<Collider>();
    struct Case {
        float approach;
        const char* crash;  // clip the crash object plays, or nullptr
        bool glass;
    } cases[] = {{1.0f, nullptr, false}, {4.0f, "impact_light", false}, {9.0f, "impact_heavy", false}, {15.0f, "impact_heavy", true}};
    float lastVolume = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.approach);
        // Both sources are stopped so that a clip left from the previous case cannot satisfy this
        // one.
        src(audio->crash)->stop();
        src(audio->glass)->stop();
        // No frame is stepped between this report and the checks, so the sounds must start within
        // the call.
        world().reportCollision(shell, *box, v->transform().position(), {0, 0, c.approach});
        if (c.crash) {
            EXPECT_TRUE(sounding(audio->crash, c.crash));
            EXPECT_GE(src(audio->crash)->volume(), lastVolume);  // harder is louder
            lastVolume = src(audio->crash)->volume();
        } else {
            EXPECT_FALSE(src(audio->crash)->isPlaying());
        }
        EXPECT_EQ(src(audio->glass)->isPlaying(), c.glass);
    }

    // In the simulation: a hard crash into the wall crunches, a touch of it does not.
    src(audio->crash)->stop();
    v->setAccelInput(1);
    bool heavy = false;
    // Latched, because the clip may have ended before the four seconds are up.
    drive(4.0f, [&] { heavy = heavy || sounding(audio->crash, "impact_heavy"); });
    EXPECT_TRUE(heavy);
}

TEST_F(Sound, ALightTouchMakesNoCrash) {
    GameObject* wall = engine.createObject("Wall");
    // The wall's near face is at z 5.5, which leaves a car starting at the origin on quarter
    // throttle little room to gain speed.
    wall->transform().setPosition({0, 1.5f, 6});
    wall->addComponent<BoxCollider>()->setSize({20, 3, 1});
    v->setAccelInput(0.25f);
    bool heavy = false, glass = false;
    drive(4.0f, [&] {
        heavy = heavy || sounding(audio->crash, "impact_heavy");
        glass = glass || src(audio->glass)->isPlaying();
    });
    // Proves the wall was reached; otherwise the two checks below would pass for a car that never
    // touched it.
    EXPECT_TRUE(v->collided);
    EXPECT_FALSE(heavy);
    EXPECT_FALSE(glass);
}

TEST_F(Sound, BoostPlaysWhileOnAndTheLoopsHoldWhilePaused) {
    v->setAccelInput(1);
    v->setBoostButton(true);
    drive(0.5f);
    EXPECT_TRUE(v->engine()->boosting());
    EXPECT_TRUE(sounding(audio->boost, "boost"));
    EXPECT_GT(audio->boostLevel(), 0.4f);
    v->setBoostButton(false);
    drive(1.0f);
    // Tests the volume and not isPlaying, so a boost loop that keeps running silently is accepted.
    EXPECT_EQ(src(audio->boost)->effectiveVolume(), 0.0f);

    Time::setTimeScale(0);
    // Frames are still stepped at time scale 0, and these six let the driver notice the pause
    // before the position is read.
    drive(0.1f);
    EXPECT_TRUE(src(audio->engine)->isPaused());
    double heldAt = src(audio->engine)->time();
    drive(0.5f);
    EXPECT_EQ(src(audio->engine)->time(), heldAt);
    // The scale is set through a static call, not on this test's engine, so it is put back here.
    // The checks above do not abort the test, so this line is reached even when they fail.
    Time::setTimeScale(1);
    drive(0.1f);
    EXPECT_TRUE(src(audio->engine)->isPlaying());

    // A muted source stays muted: the sound setting owns the flag.
    src(audio->engine)->mute = true;
    drive(0.2f);
    EXPECT_EQ(src(audio->engine)->effectiveVolume(), 0.0f);
}

TEST_F(Sound, ACarFarFromTheListenerIsQuieterAndBeyondHearingSilent) {
    drive(0.5f);
    const float near = src(audio->engine)->volume();
    // Must hold before going on, because the shares below divide by this volume.
    ASSERT_GT(near, 0.1f);
    GameObject* ear = engine.createObject("Ear");
    ear->addComponent<AudioListener>();
    audio->hearingDistance = 120;
    struct Case {
        float distance;
        float lo, hi;  // share of the near volume
    } cases[] = {{5, 0.99f, 1.01f}, {60, 0.1f, 0.7f}, {130, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        ear->transform().setPosition(v->transform().position() + Vec3{c.distance, 0, 0});
        drive(0.1f);
        float share = src(audio->engine)->volume() / near;
        EXPECT_GE(share, c.lo);
        EXPECT_LE(share, c.hi);
    }
}
