// Scene and template files: what they build, and the one message a bad file gets.
#include <gtest/gtest.h>

#include <thread>

#include "engine/data/scene_loader.hpp"
#include "test_support.hpp"

using namespace eng;
using namespace enginetest;

namespace {

// Feeds JSON text to the scene and template loader and checks both what it builds and what it says
// about bad input. The fixture registers test types, keeps templates in a map that the loader
// reads through a callback, and opens a scene by wrapping its blueprint in a one-entry build list.
// Text first becomes a blueprint, where faults are found, and only a good blueprint is
// instantiated into a scene or built as a detached template. References are written as object
// paths and must lead to objects made by the same text.
struct Stop {
    std::string name;
    Vec3 at;
    std::vector<Ref<GameObject>> marks;
};

}  // namespace
ENG_RECORD(Stop);

namespace {

// Covers the kinds of value that the tests do not set through Recorder: an enum, two- and
// four-part vectors, a single record, a list of records, a list of component references and a
// Transform reference.
class Route : public Component {
public:
    enum class Mode { Loop, PingPong, Once };
    Mode mode = Mode::Loop;
    Vec2 size;
    Vec4 extra;
    Quat turn;
    Color tint;
    std::vector<Stop> stops;
    std::vector<Ref<Recorder>> recorders;
    Ref<Transform> anchor;
    Stop home;
};

class Shape : public Component {};  // registered as an abstract base below
// Gives the abstract base a type that can be placed, so that a reference asking for the base can
// be met by a derived component.
class Ball : public Shape {};

// Tests fill the templates map before they load a text that places those templates. The names
// registered here, such as DataRoute, are the ones that files must use, not the C++ names.
struct Loader : ::testing::Test, EngineFixture {
    std::map<std::string, std::string> templates;  // name -> text

    Loader() {
        registerRecord<Stop>("DataStop").field("name", &Stop::name).field("at", &Stop::at).field("marks", &Stop::marks);
        // The labels stand in the order of the enum's values, because a file may give either the
        // label or a number from 0 to 2; swapping two would silently change what a file means.
        registerType<Route>("DataRoute")
            .field("mode", &Route::mode, {"Loop", "PingPong", "Once"})
            .field("size", &Route::size)
            .field("extra", &Route::extra)
            .field("turn", &Route::turn)
            .field("tint", &Route::tint)
            .field("stops", &Route::stops)
            .field("recorders", &Route::recorders)
            .field("anchor", &Route::anchor)
            .field("home", &Route::home);
        // Shape is entered by hand with only a type test and no way to create one. That makes it
        // abstract: a file may ask for it in a reference but may not place it.
        TypeInfo& shape = registry().add("DataShape", typeid(Shape));
        shape.isInstance = [](const Component* c) { return dynamic_cast<const Shape*>(c) != nullptr; };
        registerType<Ball>("DataBall").base<Shape>();
    }

    // The map is searched on each call, so a template added after the reader was made is still
    // found. The reader holds a pointer to the fixture and must not outlive it. The file name it
    // returns, the template's name plus ".json", is what messages about that template begin with.
    data::TemplateReader reader() {
        return [this](const std::string& name, std::string& file, std::string& text, std::string& error) {
            auto it = templates.find(name);
            if (it == templates.end()) {
                error = "no template named '" + name + "'";
                return false;
            }
            file = name + ".json";
            text = it->second;
            return true;
        };
    }
    // Stops at the blueprint and creates no objects. On failure the result is null and error holds
    // the message.
    std::shared_ptr<const data::Blueprint> scene(const std::string& text, std::string& error) {
        return data::loadSceneText(text, "scene.json", reader(), error);
    }
    // Builds the file as the active scene, through the engine's switch, so hooks run as in play.
    void open(const std::string& text) {
        std::string error;
        auto bp = scene(text, error);
        ASSERT_TRUE(bp) << error;
        std::vector<BuildEntry> list;
        // Both lambdas hold the blueprint by shared pointer, so it outlives this function for as
        // long as the build list may open the scene again.
        list.push_back({0, "Test", [bp](std::string&) {
                            return makeCodeScene([bp](Scene& s) { bp->instantiate(s); });
                        }});
        ASSERT_TRUE(engine.setBuildList(std::move(list)));
        ASSERT_TRUE(engine.openSceneNow(*engine.findBuildEntry(0)));
    }
    // Looks in whichever scene is active now, so the same path can give another object, or none,
    // after a scene switch.
    GameObject* at(const std::string& path) { return engine.activeScene().findPath(path); }
};

}  // namespace

TEST_F(Loader, BuildsObjectsTransformsComponentsAndEveryKindOfValue) {
    open(R"({
      "version": 1,
      "objects": [
        {"name": "Root", "tag": "Player", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [
           {"type": "Recorder", "fields": {"label": "root", "intField": 7, "floatField": 2.5, "boolField": true,
             "textField": "two words", "vecField": [1, -2, 3.5], "quatField": {"euler": [0, 0, 90]},
             "colorField": "#ff000080", "listField": [4, 5, 6],
             "objectRef": "Root/Arm/#0", "recorderRef": {"object": "Root/Arm", "component": "Recorder"}}},
           {"type": "DataRoute", "enabled": false, "fields": {"mode": "PingPong", "size": [3, 4], "extra": [1, 2, 3, 4],
             "turn": [0, 0, 0, 2], "tint": [0.5, 0.25, 0], "recorders": ["Root", "Root/Arm"], "anchor": "Root/Arm",
             "home": {"name": "base", "at": [9, 9, 9]},
             "stops": [{"name": "first", "at": [1, 0, 0], "marks": ["Root", null]}, {"name": "second"}]}}
         ],
         "children": [
           {"name": "Arm", "transform": {"position": [0, 1, 0]},
            "components": [{"type": "Recorder", "fields": {"label": "arm", "intField": 3.0}}],
            "children": [{"name": "Hand", "active": false}]},
           {"name": "Arm"}
         ]},
        {"name": "Second"}
      ]})");
    ASSERT_EQ(engine.activeScene().rootCount(), 2);
    GameObject* root = at("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->name(), "Arm");
    // An object without a "tag" key gets "Untagged".
    EXPECT_EQ(engine.activeScene().roots()[1]->tag(), "Untagged");
    EXPECT_FALSE(at("Root/Arm/Hand")->activeSelf());
    EXPECT_EQ(root->transform().localScale(), Vec3(2, 2, 2));
    // Worked out from the parent: the arm's local (0, 1, 0) is doubled to (0, 2, 0) by the root's
    // scale, is left as it is by a turn about the y axis, and is added to (1, 2, 3), which gives
    // (1, 4, 3).
    Vec3 arm = at("Root/Arm")->transform().position();
    EXPECT_NEAR(arm.x, 1, 1e-5);
    EXPECT_NEAR(arm.y, 4, 1e-5);
    EXPECT_NEAR(arm.z, 3, 1e-5);
    EXPECT_NEAR(root->transform().eulerAngles().y, 90, 1e-3);

    auto* r = root->getComponent<Recorder>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->intField, 7);
    EXPECT_EQ(r->floatField, 2.5f);
    EXPECT_TRUE(r->boolField);
    EXPECT_EQ(r->textField, "two words");
    EXPECT_EQ(r->vecField, Vec3(1, -2, 3.5f));
    EXPECT_NEAR(r->quatField.eulerAngles().z, 90, 1e-3);
    EXPECT_EQ(r->colorField.r, 1.0f);
    // The fourth pair of digits is alpha: hexadecimal 80 is 128 out of 255.
    EXPECT_NEAR(r->colorField.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(r->listField, (std::vector<int>{4, 5, 6}));
    // The step "#0" in the file picks a child by position instead of by name. Root has two
    // children called "Arm", and the name leads to the first of them, the one that holds Hand.
    EXPECT_EQ(r->objectRef.get(), at("Root/Arm/Hand"));
    EXPECT_EQ(r->recorderRef.get(), at("Root/Arm")->getComponent<Recorder>());
    // The file says 3.0, which is accepted because it has no fraction; 2.5 is refused in the table
    // of bad files.
    EXPECT_EQ(at("Root/Arm")->getComponent<Recorder>()->intField, 3);

    auto* route = root->getComponent<Route>();
    ASSERT_TRUE(route);
    EXPECT_FALSE(route->enabled());
    EXPECT_EQ(route->mode, Route::Mode::PingPong);
    EXPECT_EQ(route->size, Vec2(3, 4));
    EXPECT_EQ(route->extra.w, 4);
    // The file gives (0, 0, 0, 2); dividing by its length of 2 leaves (0, 0, 0, 1). A quaternion
    // of length zero cannot be scaled like this and is refused.
    EXPECT_EQ(route->turn, Quat(0, 0, 0, 1));  // normalised
    // A colour of three numbers gets an alpha of 1.
    EXPECT_EQ(route->tint, Color(0.5f, 0.25f, 0, 1));
    ASSERT_EQ(route->recorders.size(), 2u);
    // The file names just the objects "Root" and "Root/Arm". The field's type decides which
    // component of each is taken, here the Recorder and, for the anchor below, the Transform.
    EXPECT_EQ(route->recorders[1].get(), at("Root/Arm")->getComponent<Recorder>());
    EXPECT_EQ(route->anchor.get(), &at("Root/Arm")->transform());
    EXPECT_EQ(route->home.name, "base");
    ASSERT_EQ(route->stops.size(), 2u);
    EXPECT_EQ(route->stops[0].at, Vec3(1, 0, 0));
    ASSERT_EQ(route->stops[0].marks.size(), 2u);
    EXPECT_EQ(route->stops[0].marks[0].get(), root);
    // A null in a list of references keeps its place as an empty reference, so the list still has
    // two entries.
    EXPECT_FALSE(route->stops[0].marks[1]);
    EXPECT_EQ(route->stops[1].name, "second");
    // Hooks ran through the engine's switch, for active objects only.
    EXPECT_EQ(count("root.awake"), 1);
    EXPECT_EQ(count("arm.awake"), 1);
}

TEST_F(Loader, RefusesABadFileWithOneMessageNamingFilePathAndExpectation) {
    // These two place each other, so following them would never end. The message must show the
    // full circle, from "loop a" through "loop b" and back.
    templates["loop a"] = R"({"object": {"name": "A", "children": [{"template": "loop b"}]}})";
    templates["loop b"] = R"({"object": {"name": "B", "children": [{"template": "loop a"}]}})";
    templates["crate"] = R"({"object": {"name": "Crate", "components": [{"type": "Recorder"}], "children": [{"name": "Lid"}]}})";
    // Well-formed JSON with a wrong value inside. The message must first name the place in the
    // scene file and then bad.json with the path inside it.
    templates["bad"] = R"({"object": {"name": "Bad", "components": [{"type": "Recorder", "fields": {"intField": "x"}}]}})";
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text has one fault and a part of the message it must give. In the first, column 28 is
    // the closing brace that follows the stray comma. The numeric rows go just past a type's
    // range: 3000000000 is above the int maximum of 2147483647, and 1e39 is above the float
    // maximum of about 3.4e38. Unknown keys are errors rather than ignored, so that a misspelling
    // such as "chidren" cannot quietly drop content.
    const Case cases[] = {
        {R"({"objects": [ {"name": "A",} ]})", "scene.json: $: malformed JSON: parse error at line 1, column 28"},
        {R"([1, 2])", "scene.json: $: expected an object, found a list of 2"},
        {R"({"objects": [], "x": 1e99999})", "scene.json: $: malformed JSON: number overflow parsing '1e99999'"},
        {R"({"objects": {}})", "scene.json: $.objects: expected a list of objects, found an object"},
        {R"({"version": 2, "objects": []})", "scene.json: $.version: expected the format version 1, found the number 2"},
        {R"({"objets": []})", "scene.json: $.objets: unknown key \"objets\" (expected version, objects)"},
        {R"({"objects": [{"tag": "T"}]})", "scene.json: $.objects[0]: expected the object's \"name\""},
        {R"({"objects": [{"name": "A/B"}]})", "scene.json: $.objects[0].name: expected an object name without '/'"},
        {R"({"objects": [{"name": "A", "chidren": []}]})", "scene.json: $.objects[0].chidren: unknown key \"chidren\""},
        {R"({"objects": [{"name": "A", "active": "yes"}]})", "$.objects[0].active: expected true or false, found the text \"yes\""},
        {R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         "$.objects[0].transform.position: expected a list of 3 numbers [x, y, z], found a list of 2"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Ghost"}]}]})",
         "$.objects[0].components[0].type: expected a registered component type, found the unknown type \"Ghost\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Transform"}]}]})",
         "$.objects[0].components[0].type: every object has its Transform already"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataShape"}]}]})", "cannot be placed: it is abstract"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"nope": 1}}]}]})",
         "$.objects[0].components[0].fields.nope: type Recorder has no field \"nope\" (expected one of label, intField"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"intField": "3"}}]}]})",
         "$.objects[0].components[0].fields.intField: expected an integer, found the text \"3\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"intField": 2.5}}]}]})",
         "fields.intField: expected an integer, found the number 2.5"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"intField": 3000000000}}]}]})",
         "fields.intField: expected an integer within the int range"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"floatField": 1e39}}]}]})",
         "fields.floatField: expected a number within the float range"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"boolField": 1}}]}]})",
         "fields.boolField: expected true or false, found the number 1"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"listField": [1, "2"]}}]}]})",
         "fields.listField[1]: expected an integer, found the text \"2\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"colorField": "#12345"}}]}]})",
         "fields.colorField: expected a colour"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataRoute", "fields": {"mode": "Sideways"}}]}]})",
         "fields.mode: expected one of Loop, PingPong, Once (or 0 to 2), found the text \"Sideways\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataRoute", "fields": {"mode": 3}}]}]})",
         "fields.mode: expected one of Loop, PingPong, Once (or 0 to 2), found the number 3"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataRoute", "fields": {"turn": [0, 0, 0, 0]}}]}]})",
         "fields.turn: expected a quaternion of non-zero length"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataRoute", "fields": {"home": {"name": "x", "speed": 1}}}]}]})",
         "fields.home.speed: record DataStop has no field \"speed\" (expected one of name, at, marks)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "DataRoute", "fields": {"stops": [{"marks": ["A/B"]}]}}]}]})",
         "fields.stops[0].marks[0]: dangling reference: this file has no object at \"A/B\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"recorderRef": "B"}}]}, {"name": "B"}]})",
         "fields.recorderRef: dangling reference: object \"B\" has no component of type Recorder"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"recorderRef": {"object": "A", "component": "DataRoute"}}}]}]})",
         "fields.recorderRef.component: expected a component of type Recorder, found type \"DataRoute\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"objectRef": ""}}]}]})",
         "fields.objectRef: expected a path to an object, found an empty text (use null for none)"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"objectRef": 5}}]}]})",
         "fields.objectRef: expected an object reference"},
        {R"({"objects": [{"template": "nowhere"}]})", "$.objects[0].template: template \"nowhere\" cannot be placed: no template named 'nowhere'"},
        {R"({"objects": [{"template": "../crate"}]})", "$.objects[0].template: expected a template name without '/', '\\', '..' or control characters"},
        {R"({"objects": [{"template": "loop a"}]})", "templates place each other in a loop: \"loop a\" -> \"loop b\" -> \"loop a\""},
        {R"({"objects": [{"template": "bad"}]})",
         "scene.json: $.objects[0].template: template \"bad\" cannot be placed: bad.json: $.object.components[0].fields.intField: expected an integer"},
        {R"({"objects": [{"template": "crate", "overrides": [{"object": "Handle", "active": false}]}]})",
         "$.objects[0].overrides[0].object: template \"crate\" has no object at \"Handle\""},
        {R"({"objects": [{"template": "crate", "overrides": [{"object": "Lid", "component": "Recorder"}]}]})",
         "$.objects[0].overrides[0].component: object \"Crate/Lid\" of template \"crate\" has no component Recorder"},
        {R"({"objects": [{"template": "crate", "overrides": [{"fields": {"intField": 1}}]}]})",
         "$.objects[0].overrides[0].fields: expected \"component\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh string for each case, so a message left by the previous one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(scene(c.text, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Also holds for the nested template messages: however deep the fault lies, the report
        // stays on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(Loader, RefusesNestingSizeAndObjectCountBeyondTheLimits) {
    // The limits are cut down so that tiny texts can pass them. Each text below breaks one limit
    // and stays within the others, so the message shows which check refused it.
    data::LoadLimits limits;
    limits.maxNesting = 16;
    limits.maxObjects = 3;
    limits.maxBytes = 200;
    std::string error;
    // Twenty brackets inside the six levels around them make 26, past the limit of 16, while the
    // text stays under 200 bytes.
    std::string deep = R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"listField": )" +
                       std::string(20, '[') + std::string(20, ']') + "}}]}]}";
    EXPECT_FALSE(data::loadSceneText(deep, "deep.json", reader(), error, limits));
    EXPECT_NE(error.find("deep.json: $: lists and objects are nested more than 16 deep"), std::string::npos) << error;
    std::string many = R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}]})";
    EXPECT_FALSE(data::loadSceneText(many, "many.json", reader(), error, limits));
    EXPECT_NE(error.find("many.json: $: the file makes more than 3 objects"), std::string::npos) << error;
    // Spaces alone are not valid JSON, yet the complaint is about size: the length is checked
    // before the text is parsed.
    EXPECT_FALSE(data::loadSceneText(std::string(300, ' '), "big.json", reader(), error, limits));
    EXPECT_NE(error.find("big.json: $: the file is larger than 200 bytes"), std::string::npos) << error;
    // Templates multiply: a placed template counts every object it brings.
    templates["pair"] = R"({"object": {"name": "P", "children": [{"name": "Q"}]}})";
    // The list has two entries, but each brings P and Q, which makes four objects against a limit
    // of three.
    EXPECT_FALSE(data::loadSceneText(R"({"objects": [{"template": "pair"}, {"template": "pair"}]})", "twice.json", reader(),
                                     error, limits));
    EXPECT_NE(error.find("the file makes more than 3 objects"), std::string::npos) << error;
}

TEST_F(Loader, PlacesTemplatesWithOverridesAndKeepsTheirReferencesInside) {
    // The template refers to its own lid as "Crate/Lid", using the root name it has here. That
    // must keep working when a placement gives the root another name. The lid carries two
    // Recorders so that an override has to say which one it means.
    templates["crate"] = R"({"object": {"name": "Crate", "tag": "Crate", "transform": {"rotation": [0, 45, 0], "scale": [3, 3, 3]},
        "components": [{"type": "Recorder", "fields": {"label": "crate", "objectRef": "Crate/Lid", "intField": 1}}],
        "children": [{"name": "Lid", "components": [{"type": "Recorder", "fields": {"label": "lid"}}, {"type": "Recorder", "fields": {"label": "lid 2"}}]}]}})";
    // One template placed twice inside another, under new names, so that references leading into
    // the wrong copy would show.
    templates["stack"] = R"({"object": {"name": "Stack", "children": [{"template": "crate", "name": "Bottom"}, {"template": "crate", "name": "Top"}]}})";
    open(R"({"objects": [
      {"template": "crate", "name": "Crate 1", "transform": {"position": [5, 0, 0]},
       "overrides": [
         {"component": "Recorder", "fields": {"intField": 9}},
         {"object": "Lid", "component": "Recorder", "index": 1, "enabled": false, "fields": {"label": "second lid"}},
         {"object": "Lid", "tag": "Lid"}],
       "components": [{"type": "DataRoute"}],
       "children": [{"name": "Sticker"}]},
      {"template": "stack"},
      {"name": "Watcher", "components": [{"type": "Recorder", "fields": {"label": "watcher", "objectRef": "Crate 1/Lid", "recorderRef": "Stack/Top"}}]}
    ]})");
    GameObject* crate = at("Crate 1");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->tag(), "Crate");
    // The placement gives a position only. A transform is merged part by part, so the template's
    // turn of 45 degrees and its scale of 3 remain.
    EXPECT_EQ(crate->transform().localPosition(), Vec3(5, 0, 0));
    EXPECT_NEAR(crate->transform().localEulerAngles().y, 45, 1e-3);  // not overridden: the template's
    EXPECT_EQ(crate->transform().localScale(), Vec3(3, 3, 3));
    auto* r = crate->getComponent<Recorder>();
    // This override names no object, which means the template's root. It changes intField from 1
    // to 9 and leaves the label alone.
    EXPECT_EQ(r->intField, 9);
    EXPECT_EQ(r->label, "crate");
    // The root is now called "Crate 1", yet the template's "Crate/Lid" still finds the lid of this
    // copy.
    EXPECT_EQ(r->objectRef.get(), at("Crate 1/Lid"));
    auto lid = at("Crate 1/Lid")->getComponents<Recorder>();
    ASSERT_EQ(lid.size(), 2u);
    // The override had index 1, counted from 0 among components of the same type, so only the
    // second Recorder is renamed and disabled.
    EXPECT_EQ(lid[0]->label, "lid");
    EXPECT_EQ(lid[1]->label, "second lid");
    EXPECT_FALSE(lid[1]->enabled());
    EXPECT_EQ(at("Crate 1/Lid")->tag(), "Lid");
    // Components and children listed beside a template are added to what it brings; the lid and
    // the crate's own Recorder are still there.
    EXPECT_TRUE(crate->getComponent<Route>());
    EXPECT_TRUE(at("Crate 1/Sticker"));
    // Nested templates: each copy's references stay inside that copy.
    EXPECT_EQ(at("Stack/Top")->getComponent<Recorder>()->objectRef.get(), at("Stack/Top/Lid"));
    EXPECT_EQ(at("Stack/Bottom")->getComponent<Recorder>()->objectRef.get(), at("Stack/Bottom/Lid"));
    auto* w = at("Watcher")->getComponent<Recorder>();
    EXPECT_EQ(w->objectRef.get(), at("Crate 1/Lid"));
    // From outside, objects inside a placed template are reached by their placed names:
    // "Stack/Top", not "Stack/Crate".
    EXPECT_EQ(w->recorderRef.get(), at("Stack/Top")->getComponent<Recorder>());
}

TEST_F(Loader, ATemplateBuildsOutsideAnySceneAndInstantiatesAsAnyObject) {
    std::string error;
    auto bp = data::loadTemplateText(R"({"object": {"name": "Coin", "components": [{"type": "Recorder", "fields": {"label": "coin", "objectRef": "Coin/Shine"}}],
        "children": [{"name": "Shine"}]}})",
                                     "coin.json", reader(), error);
    ASSERT_TRUE(bp) << error;
    // The resolver shares ownership of the blueprint and hands each built object over to the
    // engine. For a name it does not know, it returns null and fills in the reason.
    engine.setTemplateResolver([bp](const std::string& name, std::string& why) -> std::unique_ptr<GameObject> {
        if (name != "coin") {
            why = "unknown";
            return nullptr;
        }
        return bp->buildDetached(bp->roots[0]);
    });
    GameObject* t = engine.loadTemplate("coin");
    ASSERT_TRUE(t);
    // The template belongs to no scene, so its awake hook has not run; the count rises to 1 only
    // once a copy is instantiated.
    EXPECT_EQ(t->scene(), nullptr);
    EXPECT_EQ(count("coin.awake"), 0);  // templates run no hooks
    GameObject* copy = engine.instantiate(*t, Vec3(1, 2, 3), Quat::identity());
    EXPECT_EQ(count("coin.awake"), 1);
    // The reference is remapped on copying: it leads to the Shine of the copy, not to the one in
    // the template.
    EXPECT_EQ(copy->getComponent<Recorder>()->objectRef.get(), copy->findChild("Shine"));
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
}

TEST_F(Loader, ComponentTypesMatchTheirRegisteredBases) {
    open(R"({"objects": [
      {"name": "B", "components": [{"type": "DataBall"}]},
      {"name": "R", "components": [{"type": "Recorder", "fields": {"objectRef": {"object": "B", "component": "DataShape"}}}]}]})");
    // The file asks for an object that has a DataShape. B has only a DataBall, which qualifies
    // through its registered base, and since the field is an object reference it receives B itself
    // and not the component.
    EXPECT_EQ(at("R")->getComponent<Recorder>()->objectRef.get(), at("B"));
    std::string error;
    // The same reference without the ball: B exists but has no matching component, so the text is
    // refused instead of leaving an empty reference.
    EXPECT_FALSE(scene(R"({"objects": [{"name": "B"}, {"name": "R", "components": [{"type": "Recorder", "fields": {"objectRef": {"object": "B", "component": "DataShape"}}}]}]})",
                       error));
    EXPECT_NE(error.find("dangling reference: object \"B\" has no component of type DataShape"), std::string::npos) << error;
}

TEST_F(Loader, LoadsOnAnotherThreadAndTheGameStaysInItsSceneWhenAFileIsBad) {
    auto good = R"({"objects": [{"name": "Next", "components": [{"type": "Recorder", "fields": {"label": "next"}}]}]})";
    auto bad = R"({"objects": [{"name": "Next", "components": [{"type": "Recorder", "fields": {"label": 5}}]}]})";
    // Splits an entry in two steps. The outer function parses and may fail by returning null with
    // the message set; the inner one creates objects and exists only once there is a good
    // blueprint. So a bad file is refused before anything has been built. The text is held by
    // value because the entry is used after this call returns.
    auto entry = [this](int index, const char* name, std::string text) {
        return BuildEntry{index, name, [this, text](std::string& error) -> std::unique_ptr<PreparedScene> {
                              auto bp = data::loadSceneText(text, "next.json", reader(), error);
                              if (!bp) return nullptr;
                              return makeCodeScene([bp](Scene& s) { bp->instantiate(s); });
                          }};
    };
    std::vector<BuildEntry> list;
    list.push_back({0, "First", [](std::string&) { return makeCodeScene([](Scene& s) { s.createObject("Old"); }); }});
    list.push_back(entry(1, "Good", good));
    list.push_back(entry(2, "Bad", bad));
    ASSERT_TRUE(engine.setBuildList(std::move(list)));
    ASSERT_TRUE(engine.openSceneNow(*engine.findBuildEntry(0)));

    log::Capture cap;
    auto op = engine.loadSceneAsync("Bad");
    // A bad file still gets an operation: the request itself is valid, and the failure is known
    // only once the operation is done.
    ASSERT_TRUE(op);
    // Frames must run for the load to finish. The limit of ten makes a stuck load fail the checks
    // below instead of hanging the test.
    for (int i = 0; i < 10 && !op->isDone(); ++i) frames(1);
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(engine.activeScene().name(), "First");
    // The old scene is kept whole until its successor is ready, so its object must still be there
    // after the failed load.
    EXPECT_TRUE(at("Old"));
    EXPECT_EQ(cap.count(log::Level::Error), 1);
    EXPECT_TRUE(cap.contains("next.json: $.objects[0].components[0].fields.label: expected a text, found the number 5"));

    // The failed load must leave nothing behind that blocks the next one: the same engine now
    // switches to the good scene.
    op = engine.loadSceneAsync("Good");
    for (int i = 0; i < 10 && !op->isDone(); ++i) frames(1);
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(engine.activeScene().name(), "Good");
    EXPECT_EQ(count("next.awake"), 1);
}

TEST(LoaderNames, TemplateNamesThatCanBeLookedUp) {
    EXPECT_TRUE(data::isAcceptableTemplateName("loading screen canvas 2"));
    EXPECT_TRUE(data::isAcceptableTemplateName("Crate (big)"));
    // Stricter than the rule for file paths: ".." is refused anywhere in a name, so "a..b" fails
    // here, while a file called "..hidden.json" is allowed.
    for (const char* bad : {"", "a/b", "..", "a..b", "x\\y", "tab\there", "nl\n"}) EXPECT_FALSE(data::isAcceptableTemplateName(bad)) << bad;
    // Length is limited as well: 201 characters is too long, even when each of them is acceptable.
    EXPECT_FALSE(data::isAcceptableTemplateName(std::string(201, 'x')));
}
