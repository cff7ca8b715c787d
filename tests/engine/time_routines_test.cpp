// The frame loop's clock, fixed steps, delayed routines and repeating calls.
#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace eng;
using namespace enginetest;

namespace {
struct Clock : ::testing::Test, EngineFixture {};

// Counts both kinds of step. It also keeps the delta seen inside a fixed step, which must be the
// fixed 0.02 and not the length of the frame.
class StepCounter : public Component {
public:
    int fixed = 0, updates = 0;
    float lastFixedDelta = 0;
    void fixedUpdate() override {
        ++fixed;
        lastFixedDelta = Time::deltaTime();
    }
    void update() override { ++updates; }
};

// Has one routine for each kind of wait. Each leaves a mark when it resumes, mostly with the frame
// number, so a test can check both the order and the frame.
class Waiter : public Component {
public:
    std::vector<std::string> marks;
    Routine game(float s) {
        co_await WaitSeconds{s};
        marks.push_back("game@" + std::to_string(Time::frameCount()));
    }
    Routine real(float s) {
        co_await WaitRealSeconds{s};
        marks.push_back("real@" + std::to_string(Time::frameCount()));
    }
    Routine frame() {
        co_await NextFrame{};
        marks.push_back("frame@" + std::to_string(Time::frameCount()));
    }
    Routine endOfFrame() {
        co_await EndOfFrame{};
        marks.push_back("eof@" + std::to_string(Time::frameCount()));
    }
    Routine fixed() {
        co_await NextFixedStep{};
        // Records whether the engine was inside a fixed step on resuming, since a frame number
        // would not show that.
        marks.push_back(std::string("fixed@") + (Engine::current().time().inFixedStep ? "step" : "frame"));
    }
    Routine child(int n) {
        for (int i = 0; i < n; ++i) co_await NextFrame{};
        marks.push_back("child" + std::to_string(n));
    }
    Routine parent() {
        marks.push_back("parent:begin");
        co_await child(0);  // ends at once: no suspension
        marks.push_back("parent:after0");
        co_await child(2);
        marks.push_back("parent:end@" + std::to_string(Time::frameCount()));
    }
    Routine forever() {
        while (true) {
            co_await NextFrame{};
            marks.push_back("tick");
        }
    }
    // Waits once before throwing, so the exception leaves the routine while the engine resumes it,
    // not inside the caller's startRoutine.
    Routine thrower() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    // Ends at once, leaving the routine it started to go on without it.
    Routine spawnsAnother() {
        startRoutine(frame());
        co_return;
    }
};

class Repeater : public Component {
public:
    std::vector<double> calls;
    void fire() { calls.push_back(Time::time()); }
};

// Delayed calls that say which one ran.
class Caller : public Component {
public:
    std::string order;
    void a() { order += 'a'; }
    void b() { order += 'b'; }
    void c() { order += 'c'; }
};
}  // namespace

TEST_F(Clock, FixedStepsFollowGameTime) {
    auto* c = engine.createObject("C")->addComponent<StepCounter>();
    frames(60);  // one second of 1/60 frames: 50 fixed steps of 0.02
    EXPECT_EQ(c->fixed, 50);
    EXPECT_EQ(c->updates, 60);
    EXPECT_FLOAT_EQ(c->lastFixedDelta, 0.02f);
    EXPECT_EQ(engine.time().frameCount, 60);
    EXPECT_NEAR(engine.time().time, 1.0, 1e-5);

    engine.time().timeScale = 0;  // paused: frames go on, physics does not
    frames(60);
    EXPECT_EQ(c->fixed, 50);
    EXPECT_EQ(c->updates, 120);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(engine.time().time, 1.0, 1e-5);
    // Unscaled time ignores the pause: 120 frames of 1/60 make 2 seconds, while game time stays at
    // 1.
    EXPECT_NEAR(engine.time().unscaledTime, 2.0, 1e-5);

    engine.time().timeScale = 2;
    frames(30);  // half a second of real time is a second of game time
    // 30 frames of 1/60 at double speed are 1 second of game time, so 50 more steps of 0.02 join
    // the first 50.
    EXPECT_EQ(c->fixed, 100);
}

TEST_F(Clock, LongFramesAreClamped) {
    auto* c = engine.createObject("C")->addComponent<StepCounter>();
    frames(1);  // start
    // One frame of 1/60 is shorter than a step of 0.02, so its time is carried over to the next
    // frame.
    int before = c->fixed;
    engine.step(10.0);  // a ten-second hitch counts as a third of a second
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
    // 1/60 + 1/3 = 0.35 seconds, which holds 17 whole steps of 0.02 with half a step left over.
    EXPECT_EQ(c->fixed - before, 17);  // 1/60 left over from the first frame, plus 1/3
    engine.step(-1.0);  // nonsense frame times count as zero
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(Clock, EachWaitResumesWhereTheFrameOrderSays) {
    auto* w = engine.createObject("W")->addComponent<Waiter>();
    frames(1);  // frame 1
    w->startRoutine(w->frame());
    w->startRoutine(w->endOfFrame());
    w->startRoutine(w->game(0.1f));
    w->startRoutine(w->real(0.1f));
    w->startRoutine(w->fixed());
    // Game time reaches 2/60, about 0.033, so this frame contains a fixed step for the routine
    // that waits for one.
    frames(1);  // frame 2
    engine.time().timeScale = 0;
    frames(10);  // game-time waits stand still, real-time ones go on
    engine.time().timeScale = 1;
    frames(6);
    // The fixed wait was started last but resumes first, because fixed steps run before the other
    // waits of a frame. 0.1 seconds are six frames of 1/60. Counted from frame 1, the real-time
    // wait ends in frame 7. The game-time wait gets frame 2, stands still for frames 3 to 12, then
    // needs 13 to 17.
    EXPECT_EQ(w->marks, (std::vector<std::string>{"fixed@step", "frame@2", "eof@2", "real@7", "game@17"}));
}

TEST_F(Clock, RoutinesNestStopAndSurviveErrors) {
    auto* w = engine.createObject("W")->addComponent<Waiter>();
    frames(1);  // frame 1
    w->startRoutine(w->parent());
    // A routine runs inside startRoutine up to its first suspension. child(0) never suspends, so
    // the parent gets past it before any frame passes.
    EXPECT_EQ(w->marks, (std::vector<std::string>{"parent:begin", "child0", "parent:after0"}));
    frames(2);
    // child(2) waits through frames 2 and 3, and the parent goes on in the same frame in which its
    // child ends.
    EXPECT_EQ(w->marks.back(), "parent:end@3");
    EXPECT_EQ(w->marks[3], "child2");

    w->marks.clear();
    RoutineHandle h = w->startRoutine(w->forever());
    frames(3);
    EXPECT_TRUE(h.running());
    w->stopRoutine(h);
    EXPECT_FALSE(h.running());
    frames(3);
    // The three ticks come from the frames before the stop; the three frames after it add none.
    EXPECT_EQ(w->marks.size(), 3u);

    log::Capture cap;
    RoutineHandle t = w->startRoutine(w->thrower());
    frames(2);
    // The error ends only the routine that threw; it is logged and does not leave step().
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(cap.contains("boom"));

    w->marks.clear();
    w->startRoutine(w->spawnsAnother());
    frames(1);
    EXPECT_EQ(w->marks.size(), 1u);  // the routine it started ran on

    w->gameObject().setActive(false);
    log::Capture cap2;
    // An inactive object cannot start routines: the handle that comes back is not running, and a
    // message is logged.
    EXPECT_FALSE(w->startRoutine(w->forever()).running());
    EXPECT_TRUE(cap2.contains("inactive"));
}

TEST_F(Clock, RepeatingCallsByName) {
    registerType<Repeater>("Repeater").action("fire", &Repeater::fire);
    auto* r = engine.createObject("R")->addComponent<Repeater>();
    // The first number is the delay before the first call, the second the gap between calls.
    r->invokeRepeating("fire", 0.5f, 0.25f);
    r->invoke("fire", 0.1f);
    frames(60);
    // 0.1 once; then 0.5, 0.75 and 1.0 (within a frame of each)
    ASSERT_EQ(r->calls.size(), 4u);
    // Calls run only within a frame, so each may come up to one frame after its due time.
    EXPECT_NEAR(r->calls[0], 0.1, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(r->calls[1], 0.5, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(r->calls[3], 1.0, 1.0 / 60 + 1e-6);
    // The single call at 0.1 is used up; it is the repeating one that is still pending.
    EXPECT_TRUE(r->isInvoking("fire"));
    r->cancelInvoke("fire");
    frames(60);
    EXPECT_EQ(r->calls.size(), 4u);
    log::Capture cap;
    r->invoke("nope", 0);
    EXPECT_TRUE(cap.contains("nope"));
}

TEST_F(Clock, CallsDueInOneFrameFireInTimeOrderTiesInSchedulingOrder) {
    registerType<Caller>("Caller").action("a", &Caller::a).action("b", &Caller::b).action("c", &Caller::c);
    struct Call {
        const char* action;
        float delay;
        float interval;  // < 0: once
    };
    // The frame of 0.05 is longer than every first delay, so all calls of a case fall due in one
    // step and only their order is tested. In "same time", c at 0.01 comes first, then b and a,
    // both at 0.02, as scheduled: "cba". In the last case the delays 0, 0.02 and 0.04 give "bac",
    // and a's repeat a second later falls outside the frame.
    struct Case {
        const char* name;
        std::vector<Call> calls;
        double frame;
        const char* expect;
    } cases[] = {
        {"the later one scheduled first", {{"b", 0.03f, -1}, {"a", 0.01f, -1}}, 0.05, "ab"},
        {"same time", {{"b", 0.02f, -1}, {"a", 0.02f, -1}, {"c", 0.01f, -1}}, 0.05, "cba"},
        {"repeating among delayed", {{"c", 0.04f, -1}, {"a", 0.02f, 1.0f}, {"b", 0.0f, -1}}, 0.05, "bac"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto* c = engine.createObject("Caller")->addComponent<Caller>();
        for (auto& call : k.calls) {
            if (call.interval < 0) c->invoke(call.action, call.delay);
            else c->invokeRepeating(call.action, call.delay, call.interval);
        }
        engine.step(k.frame);
        EXPECT_EQ(c->order, k.expect);
        // Drops what is still pending, such as the repeating call of the last case, before the
        // next one steps the same engine.
        c->cancelInvoke();
    }
}

namespace {
// Routines that write down when they resume, for the orderings the wait queues must keep.
class Sequencer : public Component {
public:
    std::string order;
    // Read when stopsVictim resumes, not when it starts, so a test may set it after starting that
    // routine.
    RoutineHandle victim;
    Routine afterSeconds(char tag, float s) {
        co_await WaitSeconds{s};
        order += tag;
    }
    Routine afterRealSeconds(char tag, float s) {
        co_await WaitRealSeconds{s};
        order += tag;
    }
    Routine stopsVictim(char tag, float s) {
        co_await WaitSeconds{s};
        order += tag;
        stopRoutine(victim);
    }
    // From the second pass on, the wait begins during the end-of-frame phase itself. It must last
    // until the next frame, or all passes would run in one.
    Routine everyEndOfFrame(char tag, int times) {
        for (int i = 0; i < times; ++i) {
            co_await EndOfFrame{};
            order += tag;
        }
    }
};

// Starts a zero-second wait from its update, after another wait is already due in the same frame.
class LateStarter : public Component {
public:
    Sequencer* seq = nullptr;
    bool armed = false;
    void update() override {
        if (!armed) return;
        // Cleared before the start, so one arming gives one routine.
        armed = false;
        seq->startRoutine(seq->afterSeconds('z', 0));
    }
};
}  // namespace

// Waits differ from delayed calls here: those due in the same frame resume in the order they
// began, not by due time. Waits of 0.05, 0.01 and 0.03 begun as a, b, c therefore give "abc".
TEST_F(Clock, TimedWaitsDueTogetherResumeInTheOrderTheyBegan) {
    auto* s = engine.createObject("S")->addComponent<Sequencer>();
    frames(1);
    struct Wait {
        char tag;
        float seconds;
        bool real;
    };
    struct Case {
        const char* name;
        std::vector<Wait> waits;
        double frame;
        const char* expect;
    } cases[] = {
        {"the later due began first", {{'a', 0.05f, false}, {'b', 0.01f, false}, {'c', 0.03f, false}}, 0.1, "abc"},
        {"the same due time", {{'a', 0.02f, false}, {'b', 0.02f, false}}, 0.1, "ab"},
        {"only those due", {{'a', 0.5f, false}, {'b', 0.01f, false}, {'c', 0.02f, false}}, 0.1, "bc"},
        {"real time alike", {{'a', 0.05f, true}, {'b', 0.01f, true}}, 0.1, "ab"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        // One Sequencer serves all cases, so waits left over, such as the 0.5 second one that a
        // frame of 0.1 does not reach, are dropped first.
        s->stopAllRoutines();
        s->order.clear();
        for (auto& w : k.waits) s->startRoutine(w.real ? s->afterRealSeconds(w.tag, w.seconds) : s->afterSeconds(w.tag, w.seconds));
        engine.step(k.frame);
        EXPECT_EQ(s->order, k.expect);
    }
}

TEST_F(Clock, AWaitBegunThisFrameWaitsForTheNextEvenWhenEarlierDue) {
    auto* s = engine.createObject("S")->addComponent<Sequencer>();
    auto* starter = engine.createObject("L")->addComponent<LateStarter>();
    starter->seq = s;
    frames(1);
    s->startRoutine(s->afterSeconds('a', 0.01f));  // due in the next frame
    starter->armed = true;                          // in that frame's update: a wait due at once
    frames(1);
    EXPECT_EQ(s->order, "a") << "the new wait lasts until the next frame; the older one is not held up by it";
    frames(1);
    // The zero-second wait began in the update of the previous frame, so this is the first frame
    // in which it may resume.
    EXPECT_EQ(s->order, "az");
}

TEST_F(Clock, RoutinesStoppedInTheirPhaseOrWhilePausedNeverRun) {
    auto* s = engine.createObject("S")->addComponent<Sequencer>();
    frames(1);
    s->victim = s->startRoutine(s->afterSeconds('v', 0.02f));
    s->startRoutine(s->stopsVictim('k', 0.01f));  // began later, so runs after the victim...
    // One frame of 0.05 makes both waits due, at 0.02 and 0.01. The shorter wait does not move its
    // routine ahead of the one that began first.
    engine.step(0.05);
    EXPECT_EQ(s->order, "vk") << "...which it therefore cannot stop any more";

    s->order.clear();
    s->startRoutine(s->stopsVictim('k', 0.01f));  // began first: stops the victim in the same phase
    // Set after the stopper was started, which is soon enough: the stopper reads the handle only
    // after its own wait.
    s->victim = s->startRoutine(s->afterSeconds('v', 0.01f));
    engine.step(0.05);
    EXPECT_EQ(s->order, "k");

    // Paused, a script keeps starting and stopping routines: the queues let go of them, and the
    // ones left resume in order once the game goes on.
    s->order.clear();
    // Game time stands still from here, so the two waits below stay queued through all 300 frames
    // of the loop.
    engine.time().timeScale = 0;
    s->startRoutine(s->afterSeconds('b', 0.2f));
    s->startRoutine(s->afterSeconds('a', 0.1f));
    for (int i = 0; i < 300; ++i) {
        // Alternates between a game-time wait and an end-of-frame wait, so both kinds of queue
        // have to let go of stopped routines. Each is stopped before the frame runs, so no 'x' may
        // appear.
        RoutineHandle h = s->startRoutine(i % 2 ? s->afterSeconds('x', 0.05f) : s->everyEndOfFrame('x', 1));
        s->stopRoutine(h);
        frames(1);
    }
    EXPECT_EQ(s->order, "");
    engine.time().timeScale = 1;
    // 0.3 seconds cover both waits, 0.2 and 0.1, and stay below the clamp of a third of a second.
    engine.step(0.3);  // both due in one frame: in the order they began
    EXPECT_EQ(s->order, "ba");
    RoutineHandle e = s->startRoutine(s->everyEndOfFrame('e', 3));
    // Three passes need three frames; the two extra ones show that nothing follows. The text still
    // begins with "ba" because it was not cleared.
    frames(5);
    EXPECT_EQ(s->order, "baeee") << "an end-of-frame wait begun in that phase waits for the next frame";
    EXPECT_FALSE(e.running());
}

TEST_F(Clock, DestroyingTheOwnerInTheSamePhaseStopsItsRoutines) {
    auto* s = engine.createObject("S")->addComponent<Sequencer>();
    auto* other = engine.createObject("O")->addComponent<Sequencer>();
    frames(1);
    other->startRoutine(other->afterSeconds('o', 0.02f));
    // The two pointers are passed as parameters because those are copied into the coroutine and
    // live as long as it does. Captures would stay in the lambda object, which is gone at the end
    // of this statement, before the wait is over.
    s->startRoutine([](Sequencer* me, Sequencer* victim) -> Routine {
        co_await WaitSeconds{0.01f};
        me->order += 'k';
        // Takes effect at once, in the middle of resuming routines, so the engine has to cope with
        // an owner that vanishes while its wait is still queued.
        Engine::current().destroyImmediate(&victim->gameObject());
    }(s, other));
    frames(3);
    // The first routine went on normally after destroying the other object.
    EXPECT_EQ(s->order, "k");
    EXPECT_EQ(engine.find("O"), nullptr);
}
