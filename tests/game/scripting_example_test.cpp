// The script that docs/scripting.md walks through, built and tested here so the guide stays true.
// A game script has the same parts in two files, game/<folder>/<script>.{hpp,cpp}, and one line
// in its folder's register.cpp.
#include <gtest/gtest.h>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game_fixture.hpp"

namespace example {

// docs:begin header
// A finish gate: the first time the player's car drives through it, the win panel of the level's
// pop-up container opens `delay` seconds of game time later, and time stops.
class FinishGate : public eng::Component {
public:
    float delay = 3;  // (scene) seconds of game time before the win panel
    int passes = 0;   // times the car went through

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    void Finish();  // an action: buttons, messages and scenarios can call it
    static void registerType();

private:
    eng::Routine showWin();
    eng::Ref<eng::GameObject> popUp_;
};
// docs:end

// docs:begin source
void FinishGate::start() {
    // Look-ups once, when first started; the references empty themselves if their target goes.
    popUp_ = game::kit::findPopUpContainer();
    game::kit::sendAdvert(game::messages::CacheInterstitialNew);  // skipped without the ad object
}

void FinishGate::onTriggerEnter(eng::Collider& other) {
    if (!game::kit::isPlayerCar(other)) return;
    if (++passes == 1) Finish();
}

void FinishGate::Finish() { startRoutine(showWin()); }

eng::Routine FinishGate::showWin() {
    co_await game::kit::endOfFrameCountdown(delay);
    game::kit::showPopUp(popUp_.get(), game::kit::PopUp::Win);
    eng::Time::setTimeScale(0);
}

void FinishGate::registerType() {
    eng::registerType<FinishGate>("FinishGate")
        .field("delay", &FinishGate::delay)
        .field("passes", &FinishGate::passes)
        .action("Finish", &FinishGate::Finish);
}
// docs:end

}  // namespace example

namespace {

using namespace eng;
using example::FinishGate;

// docs:begin test
struct FinishGateTest : ::testing::Test, gametest::GameFixture {
    FinishGateTest() {
        static bool once = (FinishGate::registerType(), true);
        (void)once;
        // The shipped "Level 11" at its own build index, 15: no filler scenes before it.
        buildList({file(15, "Level 11", "levels/level_11.json")});
        open(15);
    }
};

TEST_F(FinishGateTest, TheCarOpensTheWinPanelAfterTheDelay) {
    GameObject* gate = engine.createObject("Finish Gate");
    gate->addComponent<BoxCollider>()->setTrigger(true);
    auto* g = gate->addComponent<FinishGate>();
    GameObject* car = engine.createObject("Player Car");
    car->setTag(game::tags::Car);
    auto* body = engine.activeScene().createObject("Body", car)->addComponent<BoxCollider>();
    auto* prop = engine.createObject("Crate")->addComponent<BoxCollider>();
    frames(1);  // the gate starts

    g->onTriggerEnter(*prop);  // not the car: nothing
    g->onTriggerEnter(*body);
    g->onTriggerEnter(*body);  // a second pass counts, but opens nothing more
    EXPECT_EQ(g->passes, 2);
    GameObject* win = game::kit::popUpPanel(game::kit::findPopUpContainer(), game::kit::PopUp::Win);
    seconds(2.9);
    EXPECT_FALSE(win->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0.0f);
}
// docs:end

// docs:begin errors
TEST_F(FinishGateTest, WithoutThePopUpContainerTheGateSaysSo) {
    engine.destroyImmediate(engine.find(game::names::LevelCompletePopUp));
    expectError("No active object named \"LevelComplete PopUp\"");
    expectError("No pop-up container to show the win panel");
    auto* g = engine.createObject("Finish Gate")->addComponent<FinishGate>();
    g->delay = 0;
    frames(1);
    g->Finish();
}
// docs:end

}  // namespace
