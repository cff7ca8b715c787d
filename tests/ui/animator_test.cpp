// Animator: keyframed tracks on the object and its children, looping, integer-parameter
// transitions, fading and showing, time scale, and states described by name as scene files do.
#include <gtest/gtest.h>

#include "ui_support.hpp"

using namespace eng;
using namespace uitest;

namespace {
// The Animator sits on Pole and its tracks reach objects by name: "Arm" is the child, an empty
// target is Pole itself. Hiding or moving Arm therefore does not stop the component that drives
// it.
struct Anim : ::testing::Test, UiFixture {
    GameObject* pole = nullptr;
    GameObject* arm = nullptr;
    Animator* anim = nullptr;
    Anim() {
        pole = engine.createObject("Pole");
        arm = engine.activeScene().createObject("Arm", pole);
        anim = pole->addComponent<Animator>();
    }
    // Turns a property name into the number a track stores. A name that is not known becomes -1,
    // which the last test uses on purpose to get a bad track.
    static AnimTrack track(const std::string& target, const std::string& prop, std::vector<AnimKey> keys, bool loop = false) {
        AnimTrack t;
        t.target = target;
        t.property = animPropertyIndex(prop);
        t.keys = std::move(keys);
        t.loop = loop;
        return t;
    }
};
// Compares with a tolerance because the sampled values come from time added up frame by frame.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(Anim, TracksMoveTurnAndScaleBetweenKeys) {
    // The three tracks run side by side in one state. Only the last, the position track, loops,
    // and both later checks of isFinished() depend on that.
    anim->states = {{"Open",
                     {track("Arm", "rotation", {{0, {0, 0, 0}}, {1, {0, 0, 90}}}),
                      track("", "scale", {{0, {1, 1, 1}}, {1, {2, 2, 2}}}),
                      track("Arm", "position", {{0, {0, 0, 0}}, {1, {10, 0, 0}}}, true)},
                     1}};
    anim->play("Open");
    EXPECT_TRUE(anim->isPlaying("Open"));
    expectNear(pole->transform().localScale(), {1, 1, 1});  // applied at once
    // 30 frames are 0.5 s, half way between the keys at 0 and 1: 45 of 90 degrees, scale 1.5 and 5
    // of 10 units.
    frames(30);
    expectNear(arm->transform().localEulerAngles(), {0, 0, 45});
    expectNear(pole->transform().localScale(), {1.5f, 1.5f, 1.5f});
    expectNear(arm->transform().localPosition(), {5, 0, 0});
    EXPECT_FALSE(anim->isFinished());
    frames(45);  // 1.25 s: the one-shot tracks hold their last key, the looping one goes round
    expectNear(arm->transform().localEulerAngles(), {0, 0, 90});
    expectNear(pole->transform().localScale(), {2, 2, 2});
    // 1.25 s wraps to 0.25 s in a one-second loop, and 0.25 * 10 is 2.5.
    expectNear(arm->transform().localPosition(), {2.5f, 0, 0});
    EXPECT_FALSE(anim->isFinished());  // a looping track never finishes

    // Drops the looping position track, which must stay last in the list for this. With one-shot
    // tracks alone the state can finish, and the 61st frame takes it past 1 s whatever the
    // rounding.
    anim->states[0].tracks.pop_back();
    anim->play("Open");
    frames(61);
    EXPECT_TRUE(anim->isFinished());
}

TEST_F(Anim, IntegerParametersDriveTransitions) {
    anim->states = {{"Page1", {track("Arm", "position", {{0, {0, 0, 0}}})}, 1},
                    {"Page2", {track("Arm", "position", {{0, {-800, 0, 0}}})}, 1}};
    // A transition with an empty source applies from whichever state is current, so State 2 leads
    // to Page2 even from Page1. The second applies only while in Page2.
    anim->transitions = {{"", "State", 2, "Page2"}, {"Page2", "State", 0, "Page1"}};
    anim->defaultState = "Page1";
    // The default state was set after the component was added, so the object is hidden and shown
    // once to start it.
    pole->setActive(false);
    pole->setActive(true);  // shown: the default state starts
    EXPECT_EQ(anim->currentState(), "Page1");

    struct Step {
        int value;
        const char* state;
    } steps[] = {{1, "Page1"}, {2, "Page2"}, {2, "Page2"}, {1, "Page2"}, {0, "Page1"}, {2, "Page2"}};
    for (auto& s : steps) {
        anim->setInteger("State", s.value);
        EXPECT_EQ(anim->getInteger("State"), s.value);
        // Checked before and after a frame: the change happens inside setInteger(), and the next
        // frame must not move it on again.
        EXPECT_EQ(anim->currentState(), s.state) << s.value;
        frames(1);
        EXPECT_EQ(anim->currentState(), s.state) << s.value;
    }
    expectNear(arm->transform().localPosition(), {-800, 0, 0});
    // Staying in a state does not restart it.
    frames(10);
    float t = anim->stateTime();
    // State 2 still matches the transition with the empty source, but its goal is the current
    // state. No frame runs in between, so the time must be exactly the same.
    anim->setInteger("State", 2);
    EXPECT_FLOAT_EQ(anim->stateTime(), t);
    EXPECT_EQ(anim->getInteger("Unknown"), 0);
}

TEST_F(Anim, FadingShowingAndTime) {
    // The text is on Arm and the image on its child, so the checks show that an alpha track
    // reaches the whole subtree below its target.
    auto* label = arm->addComponent<ui::Text>();
    GameObject* deep = engine.activeScene().createObject("Deep", arm);
    auto* icon = deep->addComponent<ui::Image>();
    // Alpha and active are single values and use only the x of each key.
    anim->states = {{"FadeIn", {track("Arm", "alpha", {{0, {0, 0, 0}}, {1, {1, 0, 0}}})}, 1},
                    {"Blink", {track("Arm", "active", {{0, {0, 0, 0}}, {0.5f, {1, 0, 0}}})}, 1}};
    anim->play("FadeIn");
    EXPECT_EQ(label->color.a, 0.0f);
    EXPECT_EQ(icon->color.a, 0.0f);
    frames(15);
    EXPECT_NEAR(label->color.a, 0.25f, 1e-4f);
    EXPECT_NEAR(icon->color.a, 0.25f, 1e-4f);

    // Game time stands still at time scale 0 unless the animator runs in real time.
    Time::setTimeScale(0);
    frames(15);
    EXPECT_NEAR(label->color.a, 0.25f, 1e-4f);
    anim->unscaledTime = true;
    // The 15 frames at time scale 0 added nothing, so these 15 real-time frames carry on from 0.25
    // to 0.5.
    frames(15);
    EXPECT_NEAR(label->color.a, 0.5f, 1e-4f);
    Time::setTimeScale(1);

    anim->play("Blink");  // stepped: hidden until the key at 0.5 s
    EXPECT_FALSE(arm->activeSelf());
    // 29 frames are about 0.483 s, just short of the key. The 30th reaches 0.5 s.
    frames(29);
    EXPECT_FALSE(arm->activeSelf());
    frames(1);
    EXPECT_TRUE(arm->activeSelf());
}

TEST_F(Anim, StatesDescribedByNameAsInSceneFiles) {
    auto key = [](float t, Vec3 v) {
        return Value(RecordValue{"AnimKey", {{"time", Value(t)}, {"value", Value(v)}}});
    };
    RecordValue open{"AnimTrack",
                     {{"target", Value("Arm")},
                      {"property", Value(animPropertyIndex("rotation"))},
                      {"keys", Value(ValueList{key(0, {0, 0, 0}), key(0.5f, {0, 0, -80})})}}};
    // The state gives only a name and tracks, and the next one only a name. Fields left out do not
    // make setField() fail.
    RecordValue state{"AnimState", {{"name", Value("PollOpen")}, {"tracks", Value(ValueList{Value(open)})}}};
    RecordValue close{"AnimState", {{"name", Value("PollClose")}}};
    std::string error;
    ASSERT_TRUE(setField(*anim, "states", Value(ValueList{Value(state), Value(close)}), &error)) << error;
    ASSERT_TRUE(anim->hasState("PollOpen"));
    ASSERT_TRUE(callAction(*anim, "play", Value("PollOpen")));
    // 30 frames are 0.5 s, the time of the last key, so the state has reached its end.
    frames(30);
    expectNear(arm->transform().localEulerAngles(), {0, 0, 280});  // -80, reported in 0..360
    EXPECT_TRUE(anim->isFinished());

    log::Capture logs;
    anim->play("Missing");
    EXPECT_EQ(anim->currentState(), "PollOpen");
    EXPECT_TRUE(logs.contains("has no state 'Missing'"));
    // One track names a child that does not exist, the other a property that does not. Each is
    // reported when the state starts.
    anim->states.push_back({"Odd", {track("Nope", "position", {{0, {}}}), track("Arm", "colour", {{0, {}}})}, 1});
    anim->play("Odd");
    EXPECT_TRUE(logs.contains("no child 'Nope'"));
    EXPECT_TRUE(logs.contains("no property number -1"));
    frames(2);  // and nothing breaks while it plays
}
