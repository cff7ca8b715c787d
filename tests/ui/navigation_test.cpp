// Keyboard and gamepad focus: moves between the widgets a pointer could reach, clicks the focused
// one, cancels through the back control, and stays inside a panel laid over the screen.
#include <gtest/gtest.h>

#include "engine/ui/navigation.hpp"
#include "ui_support.hpp"

using namespace eng;
using namespace eng::ui;
using namespace uitest;

namespace {

struct Navigation : ::testing::Test, UiFixture {
    GameObject* root = nullptr;
    std::vector<std::string> clicks;
    EventSystem* events = nullptr;
    Navigation() {
        root = canvas();
        events = engine.createObject("EventSystem")->addComponent<EventSystem>();
        events->navigation = true;
    }
    Button* button(const std::string& name, Vec2 at, GameObject* parent = nullptr) {
        GameObject* o = element(parent ? parent : root, name, at, {120, 60});
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        b->clicked.add([this, name] { clicks.push_back(name); });
        return b;
    }
    std::string focus() {
        Selectable* s = focused();
        return s ? s->gameObject().name() : "";
    }
    void key(const char* name) {
        Input::pressKey(name);
        frames(2);  // down, then up again
    }
};

}  // namespace

// A grid of two rows: top row A B C, bottom row D (under B) and E (under C).
TEST_F(Navigation, ArrowsAndThePadMoveTheFocusToTheNearestWidgetAheadAndEnterClicksIt) {
    button("A", {-200, 100});
    button("B", {0, 100});
    button("C", {200, 100});
    button("D", {0, -100});
    button("E", {200, -100});
    frames(1);
    EXPECT_EQ(focus(), "");
    key("return");  // nothing focused: nothing clicked
    EXPECT_TRUE(clicks.empty());

    struct Step {
        const char* key;
        const char* focus;
    };
    const Step steps[] = {
        {"right", "A"},       // the first move takes the top-left widget
        {"right", "B"},       {"pad dpright", "C"}, {"right", "C"},  // nothing further right: stays
        {"down", "E"},        {"left", "D"},        {"up", "B"},
        {"pad dpleft", "A"},  {"down", "D"},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(focus(), s.focus) << "after " << s.key;
    }
    key("return");
    key("pad a");
    EXPECT_EQ(clicks, (std::vector<std::string>{"D", "D"}));
}

TEST_F(Navigation, TheStickMovesOncePerPushAndHiddenOrDisabledWidgetsAreSkipped) {
    button("A", {-200, 0});
    Button* b = button("B", {0, 0});
    button("C", {200, 0});
    button("Hidden", {100, 0})->gameObject().setActive(false);
    b->interactable = false;
    frames(1);
    key("left");
    EXPECT_EQ(focus(), "A");
    Input::setAxis("pad leftx", 0.9f);
    frames(3);  // held: one move only, past the disabled B
    EXPECT_EQ(focus(), "C");
    Input::setAxis("pad leftx", 0);
    frames(1);
    Input::setAxis("pad leftx", -0.9f);
    frames(1);
    EXPECT_EQ(focus(), "A");
}

TEST_F(Navigation, APanelOverTheScreenKeepsTheFocusAndEscapeClicksItsCancelButton) {
    Button* back = button("Back", {-300, -200});
    back->cancel = true;
    button("Play", {0, 0});
    frames(1);
    key("down");
    EXPECT_EQ(focus(), "Play");

    // A modal panel: a full-screen backdrop with two buttons, one the cancel.
    GameObject* panel = element(root, "Panel", {0, 0}, {1280, 720});
    panel->addComponent<Image>();
    button("Yes", {-100, 0}, panel);
    button("No", {100, 0}, panel)->cancel = true;
    frames(1);
    EXPECT_EQ(focus(), "");  // Play lies under the panel now
    key("right");
    EXPECT_EQ(focus(), "Yes");
    key("left");  // Back is covered: the focus stays in the panel
    EXPECT_EQ(focus(), "Yes");
    key("escape");  // the panel's cancel, not the screen's
    EXPECT_EQ(clicks, (std::vector<std::string>{"No"}));

    panel->setActive(false);
    key("pad b");
    EXPECT_EQ(clicks, (std::vector<std::string>{"No", "Back"}));
}

TEST_F(Navigation, SwitchedOffTheKeysLeaveTheWidgetsAlone) {
    events->navigation = false;  // as by default: in a level the arrows drive the car
    button("A", {0, 0});
    frames(1);
    key("right");
    key("return");
    EXPECT_EQ(focus(), "");
    EXPECT_TRUE(clicks.empty());
}
