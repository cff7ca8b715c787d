// Names a scene file gives the UI are checked when the file is read: a button binding must reach a
// registered action with an argument that fits, and an animation track must name a property.
#include <gtest/gtest.h>

#include "engine/data/scene_loader.hpp"
#include "ui_support.hpp"

using namespace eng;
using namespace uitest;

namespace {

// Runs JSON text through the scene and template loaders and compares the error string that comes
// back, so every check happens at load time, before a button is pressed or a frame runs. Most
// tests build a small scene around a single widget binding with scene() and pass it to load(),
// which hands back the error, empty when the text was accepted. Refusals are compared with the
// path of the faulty key as well as the reason. Two tests call the loader directly: one because it
// reads a template, the other because it needs the loaded result to instantiate and inspect.
struct LoadChecks : ::testing::Test, UiFixture {
    // A receiver, and a widget whose event field holds one binding.
    static std::string scene(const std::string& widget, const std::string& field, const std::string& binding) {
        // The order of the pieces fixes the paths in the expected errors: Car is objects[0] and
        // the widget objects[1], with one component and one binding, each at index 0. Putting
        // another object or component first would shift every path the tests spell out.
        return R"({"objects": [{"name": "Car", "components": [{"type": "Receiver"}]},
                   {"name": "Widget", "components": [{"type": ")" +
               widget + R"(", "fields": {")" + field + R"(": [)" + binding + "]}}]}]}";
    }
    // Also checks the loader's contract on each call: a null result comes with an error text, and
    // a non-null result leaves the text empty. That is what lets callers read an empty return as
    // success.
    static std::string load(const std::string& text) {
        std::string error;
        auto bp = data::loadSceneText(text, "menu.json", {}, error);
        EXPECT_EQ(bp == nullptr, !error.empty());
        return error;
    }
};

}  // namespace

TEST_F(LoadChecks, ABindingThatCannotReachItsActionRefusesTheFileAtItsPath) {
    // Prefix for the Button rows only, since it names onClick. The Toggle row binds onValueChanged
    // and so spells out its whole path.
    const std::string at = "menu.json: $.objects[1].components[0].fields.onClick[0]";
    // The path ends at the key that is wrong (.action, .component or .argType). When the key is
    // absent there is nothing to point at, so the path stops at the binding: setInt without
    // argType is reported at onClick[0] itself, while setInt with a string is reported at
    // onClick[0].argType. A string is refused for an int even when its text is "5". Without a
    // component, the action name is looked up across the registered types, and the message then
    // names no receiver type.
    struct Case {
        const char* widget;
        const char* binding;
        std::string error;
    } cases[] = {
        {"Button", R"({"target": "Car", "component": "Receiver", "action": "pnig"})",
         at + ".action: Receiver has no action \"pnig\" (its actions: ping, setBool, setFloat, setInt, setObject, setText)"},
        {"Button", R"({"target": "Car", "action": "pnig"})",
         at + ".action: no registered component type has the action \"pnig\""},
        {"Button", R"({"target": "Car", "component": "Reciever", "action": "ping"})",
         at + ".component: expected a registered component type or \"GameObject\", found the unknown type \"Reciever\""},
        {"Button", R"({"target": "Car", "component": "Receiver"})", at + ": expected the name of the action to call"},
        {"Button", R"({"target": "Car", "component": "Receiver", "action": "setInt", "argType": "string", "stringValue": "5"})",
         at + ".argType: Receiver.setInt takes an int, the binding gives a string"},
        {"Button", R"({"target": "Car", "component": "Receiver", "action": "setInt", "argType": "number"})",
         at + ".argType: expected one of none, bool, int, float, string, object (or 0 to 5), found the text \"number\""},
        {"Button", R"({"target": "Car", "component": "Receiver", "action": "setInt"})",
         at + ": Receiver.setInt takes an int, the binding gives no argument"},
        {"Button", R"({"target": "Car", "component": "Receiver", "action": "ping", "argType": "int", "intValue": 2})",
         at + ".argType: Receiver.ping takes no argument, the binding gives an int"},
        {"Button", R"({"target": "Car", "action": "setBool", "argType": "float"})",
         at + ".argType: setBool takes a bool, the binding gives a float"},
        {"Button", R"({"target": "Car", "component": "GameObject", "action": "show"})",
         at + ".action: expected \"setActive\" (the one action of objects themselves), found \"show\""},
        {"Button", R"({"target": "Car", "component": "GameObject", "action": "setActive", "argType": "int"})",
         at + ".argType: setActive takes a bool, the binding gives an int"},
        {"Toggle", R"({"target": "Car", "component": "Receiver", "action": "setText"})",
         "menu.json: $.objects[1].components[0].fields.onValueChanged[0]: Receiver.setText takes a string, the binding gives the event's bool"},
    };
    for (const Case& c : cases) {
        // Every widget other than Button is bound through onValueChanged, so a new row for a
        // different event needs its own field column, as the next test has.
        bool click = std::string(c.widget) == "Button";
        EXPECT_EQ(load(scene(c.widget, click ? "onClick" : "onValueChanged", c.binding)), c.error) << c.binding;
    }
}

TEST_F(LoadChecks, BindingsThatFitTheirActionLoad) {
    // The looser side of the matching rules. An int argument fits setFloat, and setObject loads
    // with no argument although setInt does not. An argType may stand without its value key. A
    // binding without argType on a Toggle or Slider passes the event's own value: the Slider's
    // fits both setFloat and setInt, and ping, which takes nothing, is still accepted.
    struct Case {
        const char* widget;
        const char* field;
        const char* binding;
    } cases[] = {
        {"Button", "onClick", R"({"target": "Car", "component": "Receiver", "action": "ping"})"},
        {"Button", "onPress", R"({"target": "Car", "action": "setText", "argType": "string", "stringValue": "go"})"},
        {"Button", "onClick", R"({"target": "Car", "component": "Receiver", "action": "setFloat", "argType": "int"})"},
        {"Button", "onClick", R"({"target": "Car", "component": "Receiver", "action": "setObject"})"},
        {"Button", "onClick", R"({"target": "Car", "component": "GameObject", "action": "setActive", "argType": "bool"})"},
        {"Toggle", "onValueChanged", R"({"target": "Car", "component": "Receiver", "action": "setBool"})"},
        {"Toggle", "onValueChanged", R"({"target": "Car", "component": "Receiver", "action": "ping"})"},
        {"Toggle", "onValueChanged", R"({"target": "Car", "component": "GameObject", "action": "setActive"})"},
        {"Slider", "onValueChanged", R"({"target": "Car", "component": "Receiver", "action": "setFloat"})"},
        {"Slider", "onValueChanged", R"({"target": "Car", "component": "Receiver", "action": "setInt"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(load(scene(c.widget, c.field, c.binding)), "") << c.binding;
}

TEST_F(LoadChecks, ATemplateWithADeadButtonIsRefusedToo) {
    std::string error;
    // A template has a single root under "object", so the path runs through children rather than
    // objects[]. Go is the second child, hence children[1], and its target is written from the
    // root as Panel/Car.
    auto bp = data::loadTemplateText(
        R"({"object": {"name": "Panel", "children": [
              {"name": "Car", "components": [{"type": "Receiver"}]},
              {"name": "Go", "components": [{"type": "Button", "fields": {"onClick": [
                {"target": "Panel/Car", "component": "Receiver", "action": "pnig"}]}}]}]}})",
        "panel.json", {}, error);
    EXPECT_EQ(bp, nullptr);
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // test. The list of known actions that ends the message is left out of the comparison.
    EXPECT_EQ(error.rfind("panel.json: $.object.children[1].components[0].fields.onClick[0].action: Receiver has no action", 0), 0u)
        << error;
}

TEST_F(LoadChecks, AnimationTracksNameAKnownProperty) {
    auto animator = [](const std::string& property) {
        return R"({"objects": [{"name": "Sign", "components": [{"type": "Animator", "fields": {"states": [
                   {"name": "Fade", "tracks": [{"property": ")" +
               property + R"(", "keys": [{"time": 0, "value": [0, 0, 0]}]}]}]}}]}]})";
    };
    EXPECT_EQ(load(animator("colour")),
              "menu.json: $.objects[0].components[0].fields.states[0].tracks[0].property: expected one of position, "
              "rotation, scale, active, alpha (or 0 to 4), found the text \"colour\"");
    std::string error;
    // Calls the loader directly because load() drops the result, which is needed here to build the
    // scene.
    auto bp = data::loadSceneText(animator("alpha"), "menu.json", {}, error);
    ASSERT_NE(bp, nullptr) << error;
    Scene scene("Menu", 0);
    bp->instantiate(scene);
    auto* anim = scene.roots()[0]->getComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    // The loader turns the property name into an index. Comparing through animPropertyIndex keeps
    // the test independent of the number behind "alpha".
    EXPECT_EQ(anim->states[0].tracks[0].property, animPropertyIndex("alpha"));
}
