// Tearing down large scenes costs work linear in their size, and keeps the order scripts see.
#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace eng;
using namespace enginetest;

namespace {
struct Teardown : ::testing::Test, EngineFixture {};

// Every tenth object also runs a routine and has a pending call, as scripts of a level do.
class Busy : public Component {
public:
    int bumps = 0;
    void bump() { ++bumps; }
    Routine idle() {
        while (true) co_await WaitSeconds{1};
    }
    void start() override { startRoutine(idle()); }
};

// Records which of its neighbours still exist while it is destroyed.
class Witness : public Component {
public:
    static std::vector<std::string> seen;
    void onDestroy() override {
        std::string s = name() + ":";
        for (const char* other : {"A", "B", "C"})
            if (Engine::current().findAnyByName(other)) s += other;
        seen.push_back(s);
    }
};
std::vector<std::string> Witness::seen;

void registerTypes() {
    registerType<Busy>("Busy").action("bump", &Busy::bump);
    registerType<Witness>("Witness");
}

BuildEntry sceneOf(int index, const char* name, int objects) {
    return {index, name, [objects](std::string&) {
                return makeCodeScene([objects](Scene& s) {
                    for (int i = 0; i < objects; ++i) {
                        GameObject* o = s.createObject("Prop");
                        if (i % 10 == 0) o->addComponent<Busy>();
                    }
                });
            }};
}

// Root slots touched by switching from a scene of `objects` roots to an empty one.
std::uint64_t teardownWork(Engine& engine, int objects) {
    engine.setBuildList({sceneOf(0, "Big", objects), sceneOf(1, "Empty", 0)});
    EXPECT_TRUE(engine.openSceneNow(*engine.findBuildEntry("Big")));
    engine.step(1.0 / 60);  // the routines start
    for (GameObject* o : engine.findGameObjectsWithTag("Untagged"))
        if (auto* b = o->getComponent<Busy>()) b->invoke("bump", 30);
    const std::uint64_t before = Scene::rootSlotWork();
    EXPECT_TRUE(engine.openSceneNow(*engine.findBuildEntry("Empty")));
    EXPECT_EQ(engine.activeScene().rootCount(), 0);
    return Scene::rootSlotWork() - before;
}
}  // namespace

TEST_F(Teardown, SceneSwitchWorkGrowsLinearlyWithTheScene) {
    registerTypes();
    // Releasing roots one at a time by search and erase touched n²/2 slots (2·10⁸ for 20 000).
    const std::uint64_t small = teardownWork(engine, 2000);
    const std::uint64_t large = teardownWork(engine, 20000);
    EXPECT_LE(small, 2u * 2000);
    EXPECT_LE(large, 2u * 20000);
    EXPECT_GE(large, 20000u);  // the counter does count: every root is released once
}

TEST_F(Teardown, DestroyingManyRootsInOneFrameIsLinear) {
    registerTypes();
    engine.setBuildList({sceneOf(0, "Big", 20000)});
    ASSERT_TRUE(engine.openSceneNow(*engine.findBuildEntry("Big")));
    std::vector<GameObject*> doomed;
    for (int i = 0; i < 20000; i += 2) doomed.push_back(engine.activeScene().roots()[static_cast<size_t>(i)].get());
    for (GameObject* o : doomed) engine.destroy(o);
    const std::uint64_t before = Scene::rootSlotWork();
    engine.step(1.0 / 60);
    EXPECT_LE(Scene::rootSlotWork() - before, 3u * 20000);
    ASSERT_EQ(engine.activeScene().rootCount(), 10000);
    // What is left keeps its order, and each root knows its place.
    EXPECT_EQ(engine.activeScene().roots()[1]->siblingIndex(), 1);
    EXPECT_EQ(engine.activeScene().roots()[9999]->siblingIndex(), 9999);
}

TEST_F(Teardown, EachRootStillSeesTheRootsNotYetDestroyed) {
    registerTypes();
    Witness::seen.clear();
    engine.setBuildList({{0, "Three", [](std::string&) {
                              return makeCodeScene([](Scene& s) {
                                  for (const char* n : {"A", "B", "C"}) s.createObject(n)->addComponent<Witness>();
                              });
                          }},
                         sceneOf(1, "Empty", 0)});
    ASSERT_TRUE(engine.openSceneNow(*engine.findBuildEntry("Three")));
    engine.step(1.0 / 60);
    ASSERT_TRUE(engine.openSceneNow(*engine.findBuildEntry("Empty")));
    EXPECT_EQ(Witness::seen, (std::vector<std::string>{"A:ABC", "B:BC", "C:C"}));
}

TEST_F(Teardown, AnObjectWithTooManyChildrenIsReportedOnce) {
    GameObject* parent = engine.createObject("Crowd");
    log::Capture cap;
    for (int i = 0; i < GameObject::kChildrenBound; ++i) engine.activeScene().createObject("Kid", parent);
    EXPECT_EQ(cap.count(log::Level::Warning), 0);
    engine.activeScene().createObject("Kid", parent);
    engine.activeScene().createObject("Kid", parent);
    EXPECT_EQ(cap.count(log::Level::Warning), 1);
    EXPECT_TRUE(cap.contains("'Crowd' holds more than 10000 children"));
}
