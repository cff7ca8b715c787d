// Registration: every type of the module is reachable by name, registering twice is harmless,
// and a copy of a UI tree (which goes through the registered fields) keeps every widget's state.
#include <gtest/gtest.h>

#include "ui_support.hpp"

using namespace eng;
using namespace eng::ui;
using namespace uitest;

namespace {
// Looks up the UI module's types, fields and base types in the registry by name, then checks what
// depends on those entries: copying a whole object tree. The first test walks a table of names.
// The second fills a tree with chosen widget state, instantiates a copy and reads the same state
// back from the copy's own components. A field that is missing from registration should therefore
// show up as a lost value in the second test, even if the table does not list it.
struct Registration : ::testing::Test, UiFixture {};
}  // namespace

TEST_F(Registration, EveryTypeIsRegisteredByNameOnceOrTwice) {
    registerUiTypes();
    struct Case {
        const char* type;
        const char* field;
        const char* base;
    } cases[] = {
        {"Canvas", "referenceResolution", nullptr}, {"RectTransform", "anchorMin", nullptr},
        {"Text", "text", "Graphic"},               {"Text", "color", "Graphic"},
        {"Image", "fillAmount", "Graphic"},        {"Button", "onClick", "Selectable"},
        {"Button", "interactable", "Selectable"},  {"Toggle", "isOn", "Selectable"},
        {"Slider", "value", "Selectable"},         {"EventSystem", "useTouches", nullptr},
        {"AudioSource", "clip", nullptr},          {"AudioListener", nullptr, nullptr},
        {"Animator", "states", nullptr},
    };
    // A null field or base skips that check, so AudioListener is only required to exist. The
    // lookup is an ASSERT because the entry is dereferenced right after. Rows such as Text with
    // color ask the derived type itself for the field, so it has to be reachable without going
    // through Graphic.
    for (auto& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* t = registry().find(c.type);
        ASSERT_NE(t, nullptr);
        if (c.field) {
            EXPECT_NE(t->field(c.field), nullptr) << c.field;
        }
        if (c.base) {
            EXPECT_TRUE(t->isA(registry().find(c.base)));
        }
    }
    // Records are the plain value types held inside component fields, such as the keys within a
    // track within a state. They are found through findRecord, not through find as components are.
    for (const char* rec : {"ActionBinding", "AnimKey", "AnimTrack", "AnimState", "AnimTransition", "AnimParameter"})
        EXPECT_NE(registry().findRecord(rec), nullptr) << rec;
    EXPECT_EQ(registry().find("Graphic")->factory, nullptr);  // abstract
    // Enum fields carry their names for scene files.
    EXPECT_EQ(registry().find("Text")->field("alignment")->type.enumNames.size(), 9u);
}

TEST_F(Registration, ACopiedTreeKeepsEveryWidgetsState) {
    GameObject* tmpl = engine.createObject("Hud");
    auto* cv = tmpl->addComponent<Canvas>();
    cv->referenceResolution = {1920, 1080};
    cv->sortOrder = 3;
    GameObject* label = element(tmpl, "Label", {12, -8}, {300, 40});
    auto* rt = label->getComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    auto* text = label->addComponent<Text>();
    text->setText("Score 10");
    text->fontSize = 30;
    text->alignment = TextAnchor::MiddleRight;
    text->color = {1, 0.5f, 0, 1};
    // The root carries Canvas, Image, AudioSource and Animator together, and Label carries Text
    // and Toggle, so the copy must also keep several components on one object.
    auto* bar = tmpl->addComponent<Image>();
    bar->type = ImageType::Filled;
    bar->fillMethod = FillMethod::Horizontal;
    bar->setFillAmount(0.3f);
    bar->sprite = "bar";
    GameObject* check = engine.activeScene().createObject("Check", label);
    auto* toggle = label->addComponent<Toggle>();
    // A reference from one object of the tree to another, set up to see which object the copy ends
    // up pointing at.
    toggle->graphic = check;
    toggle->setIsOnWithoutNotify(false);
    toggle->interactable = false;
    auto* slider = engine.activeScene().createObject("Rpm", tmpl)->addComponent<Slider>();
    // The maximum is set before the value, so 4000 lies below the upper limit of 8000 when it is
    // assigned.
    slider->setMaxValue(8000);
    slider->setValue(4000);
    slider->setWholeNumbers(true);
    auto* sound = tmpl->addComponent<AudioSource>();
    sound->clip = "engine_loop";
    sound->loop = true;
    sound->setVolume(0.4f);
    sound->pitch = 1.5f;
    auto* anim = tmpl->addComponent<Animator>();
    // One state, Pulse, with one track that scales Label from 1 at time 0 to 2 at time 1. The last
    // 2 is the state's speed, read back at the end of the test.
    anim->states = {{"Pulse", {{"Label", animPropertyIndex("scale"), {{0, {1, 1, 1}}, {1, {2, 2, 2}}}, true}}, 2}};
    anim->defaultState = "Pulse";
    anim->setInteger("State", 4);

    // The template stays alive next to its copy, so the two can be compared directly below.
    GameObject* copy = engine.instantiate(*tmpl);
    auto* ccv = copy->getComponent<Canvas>();
    EXPECT_EQ(ccv->referenceResolution, (Vec2{1920, 1080}));
    EXPECT_EQ(ccv->sortOrder, 3);
    GameObject* clabel = copy->findChild("Label");
    auto* crt = clabel->getComponent<RectTransform>();
    EXPECT_EQ(crt->anchoredPosition, (Vec2{12, -8}));
    EXPECT_EQ(crt->anchorMin, (Vec2{0, 1}));
    EXPECT_EQ(crt->pivot, (Vec2{0, 1}));
    EXPECT_EQ(crt->size, (Vec2{300, 40}));
    auto* ctext = clabel->getComponent<Text>();
    EXPECT_EQ(ctext->text(), "Score 10");
    EXPECT_EQ(ctext->fontSize, 30.0f);
    EXPECT_EQ(ctext->alignment, TextAnchor::MiddleRight);
    EXPECT_EQ(ctext->color, (Color{1, 0.5f, 0, 1}));
    // Text, font size, alignment, colour and rect size all shape the vertices, so equal meshes
    // confirm them together, beyond the single comparisons above.
    EXPECT_EQ(ctext->mesh(), text->mesh());
    auto* cbar = copy->getComponent<Image>();
    // Exact comparison works for 0.3f because the value is carried over, not recalculated.
    EXPECT_EQ(cbar->fillAmount(), 0.3f);
    EXPECT_EQ(cbar->type, ImageType::Filled);
    EXPECT_EQ(cbar->fillMethod, FillMethod::Horizontal);
    EXPECT_EQ(cbar->sprite, "bar");
    auto* ctoggle = clabel->getComponent<Toggle>();
    EXPECT_FALSE(ctoggle->isOn());
    EXPECT_FALSE(ctoggle->interactable);
    // The reference must lead to the Check inside the copy. Still pointing at the template's Check
    // would tie the two trees together.
    EXPECT_EQ(ctoggle->graphic.get(), clabel->findChild("Check"));
    auto* cslider = copy->findChild("Rpm")->getComponent<Slider>();
    EXPECT_EQ(cslider->maxValue(), 8000.0f);
    EXPECT_EQ(cslider->value(), 4000.0f);
    EXPECT_TRUE(cslider->wholeNumbers());
    auto* csound = copy->getComponent<AudioSource>();
    EXPECT_EQ(csound->clip, "engine_loop");
    EXPECT_TRUE(csound->loop);
    EXPECT_EQ(csound->volume(), 0.4f);
    EXPECT_EQ(csound->pitch, 1.5f);
    EXPECT_TRUE(csound->isPlaying());  // shown, and it plays when shown
    auto* canim = copy->getComponent<Animator>();
    // Nothing has told the copy to play a state, so it must have entered the default one by
    // itself.
    EXPECT_EQ(canim->currentState(), "Pulse");
    EXPECT_EQ(canim->getInteger("State"), 4);
    // Stops the test if the state was lost, since the next lines index into it. They reach down
    // through state, track and key, which shows that nested records are copied in depth.
    ASSERT_EQ(canim->states.size(), 1u);
    EXPECT_EQ(canim->states[0].tracks[0].keys[1].value, (Vec3{2, 2, 2}));
    EXPECT_FLOAT_EQ(canim->states[0].speed, 2.0f);
}
