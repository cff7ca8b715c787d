// Build list, opening scenes at once and in the background, and look-ups across scenes.
#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace eng;
using namespace enginetest;

namespace {
// Starts each test with four build entries, 0 to 3, and "Start" already open. The three working
// scenes differ only in name: each has one root tagged "Root" with a Recorder labelled after the
// scene, so journal entries tell which scene they came from. EngineFixture is a base, so the
// engine exists and Recorder is registered before this constructor body runs.
struct Scenes : ::testing::Test, EngineFixture {
    Scenes() {
        std::vector<BuildEntry> list;
        const char* names[] = {"Start", "Menu", "Level 1"};
        for (int i = 0; i < 3; ++i) {
            std::string name = names[i];
            // The name is captured by value here and again in the inner function, because both run
            // after this loop pass, when the local string is gone.
            list.push_back({i, name, [name](std::string&) {
                                return makeCodeScene([name](Scene& s) {
                                    GameObject* o = s.createObject(name + " root");
                                    o->setTag("Root");
                                    auto r = std::make_unique<Recorder>();
                                    // Set before the component is added, so that its awake is
                                    // journaled as "Menu.awake" and not under the default label
                                    // "r".
                                    r->label = name;
                                    o->addComponent(std::move(r));
                                });
                            }});
        }
        // This entry can be found by name, yet building it fails with a null scene and a message.
        // It stands for a load that is accepted first and goes wrong later, unlike an unknown
        // name.
        list.push_back({3, "Broken", [](std::string& err) -> std::unique_ptr<PreparedScene> {
                            err = "expected an object at $.objects[0]";
                            return nullptr;
                        }});
        EXPECT_TRUE(engine.setBuildList(std::move(list)));
        EXPECT_TRUE(engine.openSceneNow(*engine.findBuildEntry(0)));
    }
};
}  // namespace

TEST_F(Scenes, OpenByNameOrIndexAtTheEndOfTheFrame) {
    EXPECT_EQ(engine.activeScene().name(), "Start");
    // True means that the request was accepted. The switch itself waits for the end of the next
    // frame.
    EXPECT_TRUE(engine.loadScene("Level 1"));
    EXPECT_EQ(engine.activeScene().name(), "Start");  // not yet
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Level 1");
    // The index comes from the build list, where "Level 1" is the third entry, so 2.
    EXPECT_EQ(engine.activeScene().buildIndex(), 2);
    EXPECT_EQ(count("Start.destroy"), 1);
    EXPECT_TRUE(engine.loadScene(1));
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Menu");
    // The new scene's objects woke during the switch; they start in the next frame.
    EXPECT_EQ(count("Menu.awake"), 1);
    EXPECT_EQ(count("Menu.start"), 0);
    frames(1);
    EXPECT_EQ(count("Menu.start"), 1);
}

TEST_F(Scenes, UnknownOrBrokenScenesChangeNothing) {
    log::Capture cap;
    EXPECT_FALSE(engine.loadScene("Level 99"));
    EXPECT_FALSE(engine.loadScene(42));
    EXPECT_EQ(engine.loadSceneAsync("Nowhere"), nullptr);
    frames(2);
    EXPECT_EQ(engine.activeScene().name(), "Start");
    EXPECT_TRUE(cap.contains("Level 99"));
    EXPECT_TRUE(cap.contains("42"));
    // Accepted, because the entry exists. The failure appears only once the builder runs during
    // the frames below, and the open scene stays.
    EXPECT_TRUE(engine.loadScene("Broken"));
    frames(2);
    EXPECT_EQ(engine.activeScene().name(), "Start");
    EXPECT_NE(engine.find("Start root"), nullptr);
    EXPECT_TRUE(cap.contains("expected an object at $.objects[0]"));
    // A build list with a duplicate index is refused whole.
    std::vector<BuildEntry> dup{{0, "A", {}}, {0, "B", {}}};
    EXPECT_FALSE(engine.setBuildList(std::move(dup)));
    // "Menu" is in the list set by the fixture, so finding it shows that the refused list replaced
    // nothing.
    EXPECT_NE(engine.findBuildEntry("Menu"), nullptr);
}

TEST_F(Scenes, BackgroundLoadRisesToNinetyPercentThenSwitches) {
    auto op = engine.loadSceneAsync("Level 1");
    ASSERT_NE(op, nullptr);
    std::vector<float> seen;
    // The limit of 20 samples ends the loop if a load never finishes; the check after it then
    // fails instead of hanging.
    while (!op->isDone() && seen.size() < 20) {
        // Sampled before each frame, so the last sample is the progress just before the frame that
        // switches. It is 0.9, and 1.0 is seen only once the operation is done.
        seen.push_back(op->progress());
        EXPECT_EQ(engine.activeScene().name(), "Start");
        frames(1);
    }
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_GT(seen.size(), 2u);  // more than one frame
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(engine.activeScene().name(), "Level 1");

    auto broken = engine.loadSceneAsync("Broken");
    frames(10);
    // A failed load is done as well, so a caller has to ask failed() to tell the two apart.
    EXPECT_TRUE(broken->isDone());
    EXPECT_TRUE(broken->failed());
    EXPECT_EQ(engine.activeScene().name(), "Level 1");
}

TEST_F(Scenes, LookupsCoverPersistentObjectsInHierarchyOrder) {
    GameObject* keeper = engine.createObject("Keeper");
    keeper->setTag("Root");
    // Created before "Second" but listed after it: persistent objects follow those of the scene,
    // whatever their age.
    engine.dontDestroyOnLoad(keeper);
    GameObject* second = engine.createObject("Second");
    second->setTag("Root");
    GameObject* hidden = engine.createObject("Hidden");
    hidden->setTag("Root");
    // Inactive objects are left out of tag look-ups, so three of the four objects tagged "Root"
    // are found.
    hidden->setActive(false);
    auto all = engine.findGameObjectsWithTag("Root");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name(), "Start root");  // scene roots first, in order
    EXPECT_EQ(all[1], second);
    EXPECT_EQ(all[2], keeper);  // then the persistent objects
    EXPECT_EQ(engine.findWithTag("Root")->name(), "Start root");
    EXPECT_EQ(engine.findWithTag("None"), nullptr);
    EXPECT_EQ(engine.findObjectOfType<Recorder>()->label, "Start");
    engine.loadScene("Menu");
    frames(1);
    EXPECT_EQ(engine.findWithTag("Root")->name(), "Menu root");
    // "Second" went with the old scene while the keeper survived the switch, still listed after
    // the new scene's root.
    EXPECT_EQ(engine.findGameObjectsWithTag("Root").back(), keeper);
    engine.destroyAllObjects();  // a new launch takes the persistent ones too
    EXPECT_EQ(engine.findWithTag("Root"), nullptr);
}
