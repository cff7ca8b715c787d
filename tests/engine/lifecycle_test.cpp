// Hook order: created before any first start in a scene load, late activation, components added
// mid-frame, deactivation stopping routines and repeating calls.
#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace eng;
using namespace enginetest;

namespace {
struct Lifecycle : ::testing::Test, EngineFixture {
    void useScene(std::function<void(Scene&)> build) {
        std::vector<BuildEntry> list{{0, "Level", [build](std::string&) { return makeCodeScene(build); }}};
        ASSERT_TRUE(engine.setBuildList(std::move(list)));
    }
    static Recorder* add(GameObject* o, const std::string& label) {
        auto r = std::make_unique<Recorder>();
        r->label = label;
        return static_cast<Recorder*>(o->addComponent(std::move(r)));
    }
};

// Adds a component to its own object during its first update.
class Spawner : public Component {
public:
    void update() override {
        if (done) return;
        done = true;
        auto r = std::make_unique<Recorder>();
        r->label = "late";
        gameObject().addComponent(std::move(r));
    }
    bool done = false;
};

class SelfDisabler : public Component {
public:
    int ticks = 0;
    Routine loop() {
        while (true) {
            co_await NextFrame{};
            ++ticks;
        }
    }
    void start() override {
        startRoutine(loop());
        invokeRepeating("tick", 0.0f, 0.05f);
    }
    void tick() { ++ticks; }
};
}  // namespace

TEST_F(Lifecycle, SceneLoadWakesEverythingBeforeAnyStart) {
    useScene([](Scene& s) {
        GameObject* a = s.createObject("A");
        add(a, "a1");
        add(a, "a2");
        GameObject* b = s.createObject("B", a);
        add(b, "b");
        GameObject* hidden = s.createObject("Hidden");
        hidden->setActive(false);
        add(hidden, "hidden");
        GameObject* off = s.createObject("Off");
        add(off, "off")->setEnabled(false);
    });
    engine.loadScene("Level");
    frames(1);  // the switch happens at the end of this frame
    EXPECT_EQ(journal(), (Journal{"a1.awake", "a1.enable", "a2.awake", "a2.enable", "b.awake", "b.enable", "off.awake"}));
    journal().clear();
    frames(1);
    // Starts (in wake order) precede every update of the frame; a disabled component neither
    // starts nor updates; an inactive object got no hook at all.
    EXPECT_EQ(indexOf("a1.start"), 0);
    EXPECT_LT(indexOf("b.start"), indexOf("a1.update"));
    EXPECT_EQ(count("off.start"), 0);
    EXPECT_EQ(count("hidden.awake"), 0);

    // First activation of an object inactive at load: created, then became active, then start.
    journal().clear();
    engine.find("A");  // look-ups do not wake anything
    engine.findAnyByName("Hidden")->setActive(true);
    EXPECT_EQ(journal(), (Journal{"hidden.awake", "hidden.enable"}));
    frames(1);
    EXPECT_LT(indexOf("hidden.start"), indexOf("hidden.update"));
    // Enabling the disabled component later starts it once.
    auto* off = engine.find("Off")->getComponent<Recorder>();
    off->setEnabled(true);
    off->setEnabled(false);
    off->setEnabled(true);
    frames(2);
    EXPECT_EQ(count("off.start"), 1);
    EXPECT_EQ(count("off.enable"), 2);
    EXPECT_EQ(count("off.awake"), 0);  // it woke at load already
}

TEST_F(Lifecycle, ComponentAddedDuringAFrameStartsBeforeItsFirstUpdate) {
    GameObject* o = engine.createObject("O");
    o->addComponent<Spawner>();
    frames(1);
    EXPECT_EQ(count("late.awake"), 1);
    EXPECT_EQ(count("late.update"), 0);
    frames(1);
    ASSERT_GE(indexOf("late.start"), 0);
    EXPECT_LT(indexOf("late.start"), indexOf("late.update"));
    EXPECT_LT(indexOf("late.start"), indexOf("late.fixed"));
}

TEST_F(Lifecycle, DeactivationStopsRoutinesAndRepeatingCalls) {
    registerType<SelfDisabler>("SelfDisabler").action("tick", &SelfDisabler::tick);
    GameObject* o = engine.createObject("O");
    auto* s = o->addComponent<SelfDisabler>();
    frames(30);
    int before = s->ticks;
    EXPECT_GT(before, 30);  // every frame plus every 0.05 s
    o->setActive(false);
    frames(30);
    EXPECT_EQ(s->ticks, before);
    EXPECT_FALSE(s->isInvoking("tick"));
    o->setActive(true);  // start does not run twice: nothing restarts by itself
    frames(30);
    EXPECT_EQ(s->ticks, before);
}

TEST_F(Lifecycle, ActiveEnableDisableSequencesAreBalanced) {
    GameObject* p = engine.createObject("P");
    GameObject* c = engine.activeScene().createObject("C", p);
    add(p, "p");
    add(c, "c");
    journal().clear();
    c->setActive(false);
    p->setActive(false);  // c is already inactive: no second disable
    c->setActive(true);   // still inactive in the hierarchy: nothing
    p->setActive(true);
    EXPECT_EQ(journal(), (Journal{"c.disable", "p.disable", "p.enable", "c.enable"}));
}

TEST_F(Lifecycle, HooksMayDestroyOrDeactivateWhatIsBeingWalked) {
    class Killer : public Component {
    public:
        Ref<GameObject> victim;
        void update() override {
            if (victim) engine().destroyImmediate(victim.get());
        }
        static Engine& engine() { return Engine::current(); }
    };
    GameObject* a = engine.createObject("A");
    GameObject* b = engine.createObject("B");
    a->addComponent<Killer>()->victim = b;
    add(b, "b");
    frames(3);
    EXPECT_EQ(engine.find("B"), nullptr);
    EXPECT_EQ(count("b.destroy"), 1);
}

namespace {
// Only a late hook: the update walk lets go of it, the late walk keeps calling it.
class LateOnly : public Component {
public:
    int lates = 0;
    void lateUpdate() override { ++lates; }
};

struct CountingSystem : EngineSystem {
    int frames = 0;
    void endFrame() override { ++frames; }
};
struct DerivedSystem : CountingSystem {};
struct OtherSystem : EngineSystem {
    EngineSystem* toAdd = nullptr;
    int begun = 0;
    void beginFrame(double) override {
        ++begun;
        if (toAdd) Engine::current().addSystem(toAdd);
        toAdd = nullptr;
    }
};
}  // namespace

TEST_F(Lifecycle, EachHookWalkKeepsWhatHasThatHookThroughDisablingAndReenabling) {
    GameObject* o = engine.createObject("O");
    auto* late = o->addComponent<LateOnly>();
    Recorder* r = add(o, "r");
    frames(2);
    EXPECT_EQ(late->lates, 2);
    r->setEnabled(false);
    late->setEnabled(false);
    frames(2);
    EXPECT_EQ(late->lates, 2);
    r->setEnabled(true);
    late->setEnabled(true);
    journal().clear();
    frames(1);
    EXPECT_EQ(late->lates, 3);
    EXPECT_EQ(count("r.update"), 1);
    EXPECT_EQ(count("r.late"), 1);
}

TEST_F(Lifecycle, SystemsAreFoundByTypeAndJoinFromTheNextPhase) {
    EXPECT_EQ(engine.findSystem<CountingSystem>(), nullptr);  // remembered as missing...
    auto& derived = static_cast<DerivedSystem&>(engine.ownSystem(std::make_unique<DerivedSystem>()));
    EXPECT_EQ(engine.findSystem<CountingSystem>(), &derived) << "...until the engine owns another system";
    EXPECT_EQ(engine.findSystem<DerivedSystem>(), &derived);
    EXPECT_EQ(&engine.ensureSystem<CountingSystem>(), &derived) << "a derived system answers for its base";
    EXPECT_EQ(engine.findSystem<OtherSystem>(), nullptr);
    auto& other = engine.ensureSystem<OtherSystem>();
    EXPECT_EQ(engine.findSystem<OtherSystem>(), &other);
    EXPECT_EQ(engine.findSystem<CountingSystem>(), &derived);

    // One added by a system in the frame's first phase takes part from the next phase on.
    CountingSystem late;
    other.toAdd = &late;
    frames(1);
    EXPECT_EQ(late.frames, 1);
    EXPECT_EQ(derived.frames, 1);
    engine.removeSystem(&late);
    frames(1);
    EXPECT_EQ(late.frames, 1);
    EXPECT_EQ(derived.frames, 2);
    EXPECT_FALSE(engine.drawsFrames());
}
