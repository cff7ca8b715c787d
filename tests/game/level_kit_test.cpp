// The level kit: the player's-car test, the level controller look-up, the pop-up container of the
// shipped level scenes, the end-of-frame countdown and advert messages; and the fixture's own
// guard against unexpected errors.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game_fixture.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// Checks the level kit's helpers on small hand-built objects, then its pop-up look-up on the
// shipped level scenes. The fixture fails a test on an error it was not told of, so tests that
// provoke one announce it with expectError before the call. The countdown test sets the frame
// length itself, which makes its arithmetic exact. The last test turns to ErrorWatch, the guard
// against unexpected errors, and checks that it fails when it should.
struct Kit : ::testing::Test, GameFixture {};

TEST_F(Kit, ThePlayersCarIsTheBodyWhoseRootIsTaggedCar) {
    GameObject* car = engine.createObject("Player Car");
    car->setTag(tags::Car);
    GameObject* wheel = engine.activeScene().createObject("Wheel", car);
    auto* wheelCollider = wheel->addComponent<BoxCollider>();
    GameObject* trailer = engine.createObject("Trailer");
    GameObject* hitch = engine.activeScene().createObject("Hitch", trailer);
    hitch->setTag(tags::Car);  // tagged itself, but its root is not
    struct Case {
        const GameObject* o;
        bool car;
    };
    // Only the root's tag decides: the untagged wheel passes through its tagged root, the tagged
    // hitch fails through its untagged one, and null is simply not the car.
    for (Case c : {Case{car, true}, Case{wheel, true}, Case{trailer, false}, Case{hitch, false}, Case{nullptr, false}})
        EXPECT_EQ(kit::isPlayerCar(c.o), c.car) << (c.o ? c.o->name() : "nullptr");
    EXPECT_TRUE(kit::isPlayerCar(*wheelCollider));
    Collision hit;
    // A collision is judged by its gameObject, through the same root rule as a plain object.
    hit.gameObject = hitch;
    EXPECT_FALSE(kit::isPlayerCar(hit));
    hit.gameObject = wheel;
    EXPECT_TRUE(kit::isPlayerCar(hit));
    // The hitch itself is tagged as the car, so this holds only because the trailer above it is
    // looked at.
    EXPECT_TRUE(kit::rootTagged(hitch, "Untagged"));
}

TEST_F(Kit, TheLevelControllerIsFoundByItsTagAndType) {
    // One announcement covers both failed look-ups below, since each reports an error containing
    // this text.
    expectError("No active object tagged \"LevelManager\" carries LevelsManagement in scene");
    EXPECT_FALSE(kit::findLevelController<LevelsManagement>());  // none yet
    GameObject* other = engine.createObject("Decoy");
    other->addComponent<LevelsManagement>();  // the right type, not the tag
    GameObject* tagged = engine.createObject("LevelManager");
    tagged->setTag(tags::LevelManager);
    // The tag and the type now both exist in the scene but on different objects, which must not
    // count as a match.
    EXPECT_FALSE(kit::findLevelController<LevelsManagement>());  // the tag, not the type
    auto* lm = tagged->addComponent<LevelsManagement>();
    Ref<LevelsManagement> found = kit::findLevelController<LevelsManagement>();
    EXPECT_EQ(found.get(), lm);
    // Destroyed at once, without a frame in between, so the reference has to notice by itself that
    // its target is gone.
    engine.destroyImmediate(tagged);
    EXPECT_FALSE(found);  // a typed reference: it empties with its target
}

struct Waiter : Component {
    // A count instead of a flag, so that a routine resumed twice would show.
    int ended = 0;
    Routine wait(float seconds) {
        co_await kit::endOfFrameCountdown(seconds);
        ++ended;
    }
};

TEST_F(Kit, CountdownEndsAtTheEndOfTheFrameThatUsesUpItsGameTime) {
    auto* w = engine.createObject("Waiter")->addComponent<Waiter>();
    frames(1);
    // Four frames of 1/32 s use up 0.125 s, exactly; time stopped in between counts nothing.
    w->startRoutine(w->wait(0.125f));
    // Three frames make 0.09375 s, short of 0.125 s. As 1/32 is exact in binary, no rounding can
    // shift the end to another frame.
    frames(3, 1.0 / 32);
    EXPECT_EQ(w->ended, 0);
    engine.time().timeScale = 0;
    // Thirty frames would be ample in real time; with the time scale at 0 the countdown must stay
    // where it was.
    frames(30, 1.0 / 32);
    EXPECT_EQ(w->ended, 0);
    engine.time().timeScale = 1;
    frames(1, 1.0 / 32);
    EXPECT_EQ(w->ended, 1);
    frames(3, 1.0 / 32);
    EXPECT_EQ(w->ended, 1);
    // Nothing to count: the routine goes on at once.
    w->startRoutine(w->wait(0));
    // Read with no frame run since startRoutine, so a wait of zero must not suspend until the end
    // of the frame.
    EXPECT_EQ(w->ended, 2);
}

// Records the advert messages it is sent, as the ad object's dispatcher would receive them.
struct AdRecorder : Component {
    std::vector<std::string> got;
    void cache() { got.push_back(messages::CacheInterstitialNew); }
    void video() { got.push_back(messages::ShowVideoUAds); }
};

TEST_F(Kit, AdvertsGoToTheAdObjectOnlyWhenItIsThere) {
    // A function-local static is initialised once per process, so the type is not registered again
    // if the test is repeated.
    static bool registered = [] {
        registerType<AdRecorder>("KitAdRecorder")
            .action(messages::CacheInterstitialNew, &AdRecorder::cache)
            .action(messages::ShowVideoUAds, &AdRecorder::video);
        return true;
    }();
    (void)registered;
    EXPECT_FALSE(kit::sendAdvert(messages::CacheInterstitialNew));
    GameObject* ads = engine.createObject("AdObject");
    ads->setTag(tags::admob);
    auto* rec = ads->addComponent<AdRecorder>();
    // An inactive ad object counts as absent: the send returns false and nothing is kept for
    // later, as the empty list shows.
    ads->setActive(false);  // before consent
    EXPECT_FALSE(kit::sendAdverts({messages::ShowVideoUAds, messages::CacheInterstitialNew}));
    EXPECT_TRUE(rec->got.empty());
    ads->setActive(true);
    EXPECT_TRUE(kit::sendAdverts({messages::ShowVideoUAds, messages::CacheInterstitialNew}));
    // The messages arrive in the order given, and the one refused while the object was inactive is
    // not among them.
    EXPECT_EQ(rec->got, (std::vector<std::string>{messages::ShowVideoUAds, messages::CacheInterstitialNew}));
}

TEST_F(Kit, AMissingPanelOrContainerIsReportedNotFollowed) {
    // The container below gets two children, indices 0 and 1, so asking for the respawn offer at
    // index 2 is the request that must be refused.
    expectError("has no respawn offer panel (child 2; it has 2)");
    expectError("No pop-up container to show the win panel");
    expectError("No active object named \"LevelComplete PopUp\"");
    EXPECT_EQ(kit::findPopUpContainer(), nullptr);
    GameObject* container = engine.createObject(names::LevelCompletePopUp);
    engine.activeScene().createObject("Win", container)->setActive(false);
    engine.activeScene().createObject("Time Over", container)->setActive(false);
    EXPECT_EQ(kit::findPopUpContainer(), container);
    EXPECT_FALSE(kit::showPopUp(container, kit::PopUp::RespawnOffer));
    // A null container is reported and refused, so a caller may pass on a failed look-up
    // unchecked.
    EXPECT_FALSE(kit::showPopUp(nullptr, kit::PopUp::Win));
    EXPECT_TRUE(kit::showPopUp(container, kit::PopUp::TimeOver));
    EXPECT_TRUE(container->child(1)->activeSelf());
    // Showing one panel leaves the others as they were; the win panel was hidden when it was made.
    EXPECT_FALSE(container->child(0)->activeSelf());
}

// Every shipped level scene, each at its own build index, has the pop-up container of the level
// template: active at start, its four panels hidden, in their fixed order, each with a title and
// its buttons.
TEST_F(Kit, EveryLevelSceneHasThePopUpContainerWithItsFourPanels) {
    std::vector<SceneAt> levels;
    // Build indices 5 to 26 inclusive are the levels, 26 - 5 + 1 = 22 of them, which the assertion
    // below checks.
    for (const auto& s : shippedCatalogue().scenes())
        if (s.index >= 5 && s.index <= 26) levels.push_back(file(s.index, s.name, s.file));
    ASSERT_EQ(levels.size(), 22u);
    buildList(levels);
    // Pairs each enumerator with the name its panel must have, so a scene with its panels in
    // another order fails here instead of showing the wrong one in play.
    const std::pair<kit::PopUp, const char*> panels[] = {{kit::PopUp::Win, "Win Panel"},
                                                         {kit::PopUp::TimeOver, "Time Over Panel"},
                                                         {kit::PopUp::RespawnOffer, "Respawn Offer Panel"},
                                                         {kit::PopUp::TimeOverOffer, "Time Over Offer Panel"}};
    for (const SceneAt& level : levels) {
        SCOPED_TRACE(level.name);
        open(level.index);
        EXPECT_EQ(engine.activeScene().buildIndex(), level.index);
        GameObject* container = kit::findPopUpContainer();
        ASSERT_NE(container, nullptr);
        ASSERT_EQ(container->childCount(), 4);
        for (auto [which, name] : panels) {
            GameObject* panel = kit::popUpPanel(container, which);
            EXPECT_EQ(panel->name(), name);
            EXPECT_FALSE(panel->activeSelf());
            // The child count is checked first, so a panel without children fails the assertion
            // below instead of asking for a child that does not exist.
            GameObject* title = panel->childCount() > 0 ? panel->child(0) : nullptr;
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->name(), "Title");
            ASSERT_NE(title->getComponent<ui::Text>(), nullptr);
            EXPECT_FALSE(title->getComponent<ui::Text>()->text().empty());
            // The true argument takes in inactive objects; the panel is hidden at this point, so
            // its buttons are inactive as well.
            EXPECT_FALSE(panel->getComponentsInChildren<ui::Button>(true).empty());
        }
        kit::showPopUp(container, kit::PopUp::Win);
        // Being active in the hierarchy also requires the container itself to be active, which
        // activeSelf on the panel would not show.
        EXPECT_TRUE(container->child(0)->activeInHierarchy());
    }
}

TEST(ErrorWatch, FailsOnUnannouncedErrorsAndOnAnnouncedOnesThatNeverCame) {
    // The inner block ends the watch's life inside the macro, so a failure reported on its
    // destruction is caught there and does not fail this test.
    EXPECT_NONFATAL_FAILURE(
        {
            ErrorWatch w;
            eng::log::error("the boiler burst");
        },
        "did not expect: the boiler burst");
    // An announced error that never came can only be known once the watch ends, so no error needs
    // to be logged here.
    EXPECT_NONFATAL_FAILURE(
        {
            ErrorWatch w;
            w.expectError("a leak");
        },
        "expected an error containing \"a leak\"");
    // This watch is not wrapped, so a failure from it would fail the test: one announcement must
    // cover both matching errors, and the unannounced warning must pass.
    ErrorWatch w;
    w.expectError("leak");
    eng::log::error("a small leak");
    eng::log::error("another leak");
    eng::log::warn("a warning is no error");
}

}  // namespace
