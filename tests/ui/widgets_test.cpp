// Buttons, toggles and sliders under pointers and touches: clicks and their bindings, blocking and
// draw order, several fingers at once, notifications, and bindings filled by name and copied.
#include <gtest/gtest.h>

#include "ui_support.hpp"

using namespace eng;
using namespace eng::ui;
using namespace uitest;

namespace {

// Puts widgets on a canvas, drives them with made-up pointers and checks what reaches a Receiver
// on a separate Car object. A pointer event given in canvas units goes through screen(), the UI
// finds the widget under it, and the widget's bindings call Receiver actions by name, each of
// which appends a string that calls() hands back. The UiFixture base is constructed before this
// constructor body runs, so types are registered and the global input and pointer state is reset
// before the first object exists. Most tests call the pointer functions directly; the EventSystem
// test goes through Input and needs frames.
struct Widgets : ::testing::Test, UiFixture {
    GameObject* root = nullptr;
    GameObject* carObj = nullptr;
    Receiver* car = nullptr;
    Widgets() {
        root = canvas();
        carObj = engine.createObject("Car");
        car = carObj->addComponent<Receiver>();
    }
    // The rect is centred on `at` and reaches half of `size` each way, so the default covers 50
    // units left and right and 30 up and down. Without a parent the button goes under the root
    // canvas, where a later call makes a later sibling that lies on top of earlier ones.
    Button* button(const std::string& name, Vec2 at, Vec2 size = {100, 60}, GameObject* parent = nullptr) {
        GameObject* o = element(parent ? parent : root, name, at, size);
        o->addComponent<Image>();
        return o->addComponent<Button>();
    }
    // The target is the Car unless a test calls ActionBinding::make itself. An empty `arg` means
    // no fixed argument, which lets toggles and sliders pass their new value; an empty `type`
    // sends the action as a named message.
    ActionBinding bind(const std::string& action, const Value& arg = {}, const std::string& type = "Receiver") {
        return ActionBinding::make(carObj, type, action, arg);
    }
    // Reading empties the record, so each check covers just what happened since the previous one.
    // Call it once per step and compare the complete list.
    std::vector<std::string> calls() {
        auto c = car->calls;
        car->calls.clear();
        return c;
    }
};
using Calls = std::vector<std::string>;

}  // namespace

TEST_F(Widgets, AClickRunsItsBindingsInOrderWithTheirArguments) {
    GameObject* other = engine.createObject("Other");
    struct Case {
        const char* action;
        Value arg;
        const char* call;
    };
    const Case cases[] = {
        {"ping", Value{}, "ping"},
        {"setInt", Value(3), "int:3"},
        {"setFloat", Value(2.5f), "float:2.5"},
        {"setBool", Value(true), "bool:true"},
        {"setText", Value("hi"), "string:hi"},
        {"setObject", Value(Ref<GameObject>(other)), "object:Other"},
    };
    // Both ways of addressing the Car must give the same calls in the same order, so one table
    // serves both passes.
    for (const char* type : {"Receiver", ""}) {  // by component type, or as a named message
        SCOPED_TRACE(type);
        Button* b = button("Play", {0, 0});
        Calls expected;
        for (auto& c : cases) {
            b->onClick.push_back(bind(c.action, c.arg, type));
            expected.push_back(c.call);
        }
        int callbacks = 0;
        // Callbacks added in code run beside the bindings, and a single click must reach this one
        // once, however many bindings the button has.
        b->clicked.add([&] { ++callbacks; });
        EXPECT_TRUE(click(screen({0, 0})));
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(callbacks, 1);
        // Its callback refers to a counter that goes out of scope with this pass, and the next
        // button sits at the same spot, so this one is taken out of play.
        b->gameObject().setActive(false);
    }
}

TEST_F(Widgets, OnlyAShownInteractableButtonUnderThePointerClicks) {
    Button* b = button("Play", {0, 0});
    b->onClick.push_back(bind("ping"));
    // Press sends 1 and release sends 0, so the record tells the two apart and shows their order.
    b->onPress.push_back(bind("setInt", Value(1)));
    b->onRelease.push_back(bind("setInt", Value(0)));

    b->interactable = false;
    // click() reports whether a click happened, not whether something lay under the pointer.
    EXPECT_FALSE(click(screen({0, 0})));
    b->click();  // a script's click obeys the same rule
    EXPECT_EQ(calls(), Calls{});

    b->interactable = true;
    // Disabling the component and deactivating its object are separate ways to take the button
    // out; each is undone before the next so that they are tested singly.
    b->setEnabled(false);
    EXPECT_FALSE(click(screen({0, 0})));
    b->setEnabled(true);
    b->gameObject().setActive(false);
    EXPECT_FALSE(click(screen({0, 0})));
    b->gameObject().setActive(true);
    EXPECT_FALSE(click(screen({200, 0})));  // beside it
    EXPECT_EQ(calls(), Calls{});

    // Pressed on it, released elsewhere: pressed and released, not clicked.
    EXPECT_TRUE(pointerDown(3, screen({10, 10})));
    // The pointer id, 3 here, links the down to its up. The number itself does not matter as long
    // as both use the same one.
    EXPECT_TRUE(b->isPressed());
    EXPECT_FALSE(pointerUp(3, screen({300, 300})));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(calls(), (Calls{"int:1", "int:0"}));

    // Made non-interactable while held: the release still runs, the click does not.
    pointerDown(3, screen({0, 0}));
    b->interactable = false;
    EXPECT_FALSE(pointerUp(3, screen({0, 0})));
    EXPECT_EQ(calls(), (Calls{"int:1", "int:0"}));

    b->interactable = true;
    // The button reaches 50 by 30 from its centre, so this point is one unit inside both edges.
    // The click also shows that the interrupted presses above left nothing stuck.
    EXPECT_TRUE(click(screen({49, 29})));  // the very corner counts
    EXPECT_EQ(calls(), (Calls{"int:1", "int:0", "ping"}));
}

TEST_F(Widgets, TheTopMostWidgetTakesThePointer) {
    Button* under = button("Under", {0, 0});
    Button* over = button("Over", {20, 0});  // a later sibling, overlapping on the right
    under->onClick.push_back(bind("setText", Value("under")));
    over->onClick.push_back(bind("setText", Value("over")));
    // Under covers x from -50 to 50 and Over from -30 to 70. So 30 lies in both and goes to the
    // later sibling, while -40 lies in Under alone.
    click(screen({30, 0}));
    click(screen({-40, 0}));
    EXPECT_EQ(calls(), (Calls{"string:over", "string:under"}));

    // A label inside a button presses the button.
    GameObject* label = element(&under->gameObject(), "Label", {-35, 0}, {30, 30});
    label->addComponent<Text>()->setText("Go");
    click(screen({-40, 0}));
    EXPECT_EQ(calls(), Calls{"string:under"});
    // The list runs from the top down: the label, drawn over its parent, comes before the button
    // that gets the click. The label covers x from -50 to -20, so -40 hits both.
    EXPECT_EQ(raycastAll(screen({-40, 0})), (std::vector<GameObject*>{label, &under->gameObject()}));

    // A panel over everything blocks, unless it lets pointers through.
    GameObject* panel = element(root, "Panel", {0, 0}, {400, 400});
    Image* shade = panel->addComponent<Image>();
    EXPECT_TRUE(click(screen({30, 0})) == false);
    // pointerDown() is true when something took the pointer, even a plain image with no click to
    // give, whereas click() on the same spot is false.
    EXPECT_TRUE(pointerDown(9, screen({30, 0})));  // the panel took it
    pointerUp(9, screen({30, 0}));
    shade->raycastTarget = false;
    click(screen({30, 0}));
    EXPECT_EQ(calls(), Calls{"string:over"});

    // A canvas with a higher sort order is on top of one met earlier in the hierarchy.
    GameObject* popup = canvas("Popup");
    popup->getComponent<Canvas>()->sortOrder = 5;
    // Centred on 30, this button and Hidden below both cover the clicked point, so the canvas
    // order alone decides which of them wins.
    Button* ok = button("Ok", {30, 0}, {100, 60}, popup);
    ok->onClick.push_back(bind("setText", Value("ok")));
    GameObject* back = canvas("Back");
    back->getComponent<Canvas>()->sortOrder = -1;
    button("Hidden", {30, 0}, {100, 60}, back)->onClick.push_back(bind("setText", Value("back")));
    click(screen({30, 0}));
    EXPECT_EQ(calls(), Calls{"string:ok"});
    // With the popup gone the click falls to Over on the root canvas, not to Hidden: Back was
    // created later, but its sort order of -1 keeps it underneath.
    popup->setActive(false);
    click(screen({30, 0}));
    EXPECT_EQ(calls(), Calls{"string:over"});
}

TEST_F(Widgets, SeveralFingersHoldSeveralButtonsAndLiftIndependently) {
    Button* pedal = button("Pedal", {400, -200});
    Button* steer = button("Left", {-400, -200});
    // The pedal records floats and the steering button ints, so each entry shows which button it
    // came from.
    pedal->onPress.push_back(bind("setFloat", Value(1.0f)));
    pedal->onRelease.push_back(bind("setFloat", Value(0.0f)));
    steer->onPress.push_back(bind("setInt", Value(-1)));
    steer->onRelease.push_back(bind("setInt", Value(0)));

    pointerDown(0, screen({400, -200}));
    pointerDown(1, screen({-400, -200}));
    EXPECT_TRUE(pedal->isPressed());
    EXPECT_TRUE(steer->isPressed());
    EXPECT_EQ(calls(), (Calls{"float:1", "int:-1"}));
    pointerUp(1, screen({-400, -200}));
    EXPECT_TRUE(pedal->isPressed());
    EXPECT_FALSE(steer->isPressed());
    // Lifting finger 1 releases the steering button alone; a float:0 here would mean the pedal had
    // lost its own finger.
    EXPECT_EQ(calls(), Calls{"int:0"});
    pointerUp(0, screen({400, -200}));
    EXPECT_EQ(calls(), Calls{"float:0"});

    // Two fingers on one button: pressed by the first, released by the last.
    pointerDown(4, screen({400, -200}));
    // The pedal covers x from 350 to 450 and y from -230 to -170, so this second finger is on it
    // too and must not cause another press.
    pointerDown(5, screen({410, -190}));
    pointerUp(4, screen({400, -200}));
    EXPECT_TRUE(pedal->isPressed());
    pointerUp(5, screen({410, -190}));
    EXPECT_EQ(calls(), (Calls{"float:1", "float:0"}));

    // A held button that is hidden lets go at once; the later lift does nothing more.
    pointerDown(6, screen({-400, -200}));
    steer->gameObject().setActive(false);
    // The release has run by the time setActive returns, with no frame in between, so a hidden
    // control cannot leave the Car with its last pressed value.
    EXPECT_EQ(calls(), (Calls{"int:-1", "int:0"}));
    EXPECT_FALSE(pointerUp(6, screen({-400, -200})));
    EXPECT_EQ(calls(), Calls{});
}

TEST_F(Widgets, TouchesReachTheButtonsThroughTheEventSystem) {
    engine.createObject("EventSystem")->addComponent<EventSystem>();
    engine.createObject("Second EventSystem")->addComponent<EventSystem>();  // must not press twice
    Button* pedal = button("Pedal", {400, -200});
    Button* steer = button("Right", {-400, -200});
    pedal->onPress.push_back(bind("setFloat", Value(1.0f)));
    pedal->onRelease.push_back(bind("setFloat", Value(0.0f)));
    steer->onPress.push_back(bind("setInt", Value(1)));
    steer->onRelease.push_back(bind("setInt", Value(0)));
    steer->onClick.push_back(bind("ping"));

    Input::touchDown(0, screen({400, -200}));
    // Input only notes the touch; a frame has to run for the EventSystem to turn it into a press.
    frames(1);
    Input::touchDown(1, screen({-400, -200}));
    frames(1);
    EXPECT_TRUE(pedal->isPressed());
    EXPECT_TRUE(steer->isPressed());
    Input::touchUp(1, screen({-400, -200}));
    frames(1);
    EXPECT_TRUE(pedal->isPressed());
    EXPECT_FALSE(steer->isPressed());
    // A tap shorter than a frame still presses, releases and clicks.
    Input::touchDown(2, screen({-400, -200}));
    Input::touchUp(2, screen({-400, -200}));
    frames(2);
    EXPECT_TRUE(pedal->isPressed());
    // Finger 0 stays down throughout, so there is one float:1 and no float:0. Each tap on the
    // other button gives press, release, then click, in that order.
    EXPECT_EQ(calls(), (Calls{"float:1", "int:1", "int:0", "ping", "int:1", "int:0", "ping"}));

    // The mouse is one more pointer.
    Input::setMousePosition(screen({-400, -200}));
    Input::setMouseButtonHeld(0, true);
    frames(1);
    Input::setMouseButtonHeld(0, false);
    frames(1);
    EXPECT_EQ(calls(), (Calls{"int:1", "int:0", "ping"}));
}

TEST_F(Widgets, BrokenBindingsAreLoggedAndSkipped) {
    Button* b = button("Play", {0, 0});
    GameObject* doomed = engine.createObject("Doomed");
    doomed->addComponent<Receiver>();
    ActionBinding noTarget;
    noTarget.action = "ping";
    // The action exists but takes an int, so the text must be refused rather than converted.
    ActionBinding wrongArg = bind("setInt", Value("five"));
    b->onClick = {noTarget,
                  ActionBinding::make(doomed, "Receiver", "ping"),
                  bind("fly"),
                  bind("ping", {}, "Spaceship"),
                  wrongArg,
                  bind("fly", {}, ""),
                  bind("setInt", Value(5))};
    engine.destroy(doomed);
    // A frame passes after the destroy, so by the time of the click the binding refers to an
    // object that is gone, which is a different case from never having had a target.
    frames(1);
    // Capturing starts after that frame, so the messages checked below come from the click.
    log::Capture logs;
    click(screen({0, 0}));
    // The valid binding is last in the list, so its call shows that none of the six before it
    // stopped the run.
    EXPECT_EQ(calls(), Calls{"int:5"});  // the good one still runs
    // The texts follow the order of the six broken bindings. The two 'fly' cases differ because
    // one names a component type and the other is sent as a named message.
    for (const char* text : {"has no target", "was destroyed", "no action 'fly'", "'Spaceship' is not a registered",
                             "expects int, got string", "has the action 'fly'"})
        EXPECT_TRUE(logs.contains(text)) << text;
}

TEST_F(Widgets, BindingsCanSwitchObjectsOnAndOff) {
    GameObject* panel = engine.createObject("Panel");
    panel->setActive(false);
    Button* b = button("Open", {0, 0});
    // Naming "GameObject" as the component addresses the object itself, so it can be switched on
    // even though it is inactive when the click arrives.
    b->onClick.push_back(ActionBinding::make(panel, "GameObject", "setActive", Value(true)));
    click(screen({0, 0}));
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(Widgets, BindingsFilledByNameAreCopiedWithTheirTargets) {
    // The shape a scene file gives: a list of ActionBinding records.
    GameObject* tmpl = engine.createObject("Menu");
    tmpl->addComponent<Canvas>();
    // The target must lie inside the copied hierarchy: a reference to something within it is
    // expected to point at the copy's own child after instantiate().
    GameObject* target = engine.activeScene().createObject("Target", tmpl);
    Receiver* inside = target->addComponent<Receiver>();
    GameObject* bo = element(tmpl, "Button", {0, 0}, {100, 60});
    Button* b = bo->addComponent<Button>();
    RecordValue rec;
    rec.type = "ActionBinding";
    // argType says which of the record's value fields is used as the argument; with ArgKind::Int
    // that is intValue, hence the int:7 below.
    rec.fields = {{"target", Value(Ref<GameObject>(target))}, {"component", Value("Receiver")},
                  {"action", Value("setInt")}, {"argType", Value(static_cast<int>(ArgKind::Int))}, {"intValue", Value(7)}};
    std::string error;
    ASSERT_TRUE(setField(*b, "onClick", Value(ValueList{Value(rec)}), &error)) << error;
    ASSERT_EQ(b->onClick.size(), 1u);
    EXPECT_EQ(b->onClick[0].target.get(), target);

    tmpl->setActive(false);  // only the copy is on screen
    GameObject* copy = engine.instantiate(*tmpl);
    copy->setActive(true);
    click(screen({0, 0}));
    // A call recorded here would mean that the copied binding still pointed at the original's
    // Target.
    EXPECT_EQ(inside->calls, Calls{});
    EXPECT_EQ(copy->findChild("Target")->getComponent<Receiver>()->calls, Calls{"int:7"});
}

TEST_F(Widgets, TogglesNotifyEveryChangeOfState) {
    GameObject* o = element(root, "Sound", {0, 0}, {80, 80});
    o->addComponent<Image>();
    GameObject* check = element(o, "Check", {0, 0}, {40, 40});
    auto* t = o->addComponent<Toggle>();
    // The toggle switches this object on and off with its state, so the check mark's activeSelf()
    // mirrors isOn().
    t->graphic = check;
    t->onValueChanged.push_back(bind("setBool"));  // no argument: the new state is passed
    t->onValueChanged.push_back(bind("setText", Value("changed")));
    std::vector<bool> seen;
    // The id is the handle that remove() needs further down.
    int id = t->valueChanged.add([&](bool on) { seen.push_back(on); });

    ASSERT_TRUE(t->isOn());
    click(screen({0, 0}));
    EXPECT_FALSE(t->isOn());
    EXPECT_FALSE(check->activeSelf());
    t->setIsOn(false);  // no change, no notification
    t->toggle();
    EXPECT_TRUE(check->activeSelf());
    // Two changes with two bindings give four entries; the setIsOn(false) between them adds none
    // because the toggle was already off.
    EXPECT_EQ(calls(), (Calls{"bool:false", "string:changed", "bool:true", "string:changed"}));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    // Setting the field by name (scene files, copies) changes it quietly.
    ASSERT_TRUE(setField(*t, "isOn", Value(false)));
    EXPECT_FALSE(t->isOn());
    // Quiet applies to bindings and callbacks only; the check mark must still follow the new
    // state.
    EXPECT_FALSE(check->activeSelf());
    EXPECT_EQ(calls(), Calls{});
    // The actions do notify.
    ASSERT_TRUE(callAction(*t, "setIsOn", Value(true)));
    EXPECT_EQ(calls(), (Calls{"bool:true", "string:changed"}));
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));

    t->valueChanged.remove(id);
    t->toggle();
    EXPECT_EQ(seen.size(), 3u);  // removed callbacks are not called
    t->interactable = false;
    click(screen({0, 0}));
    EXPECT_FALSE(t->isOn());
    // Both entries come from the toggle() call, since removing the callback leaves the bindings in
    // place. The click added nothing: had it got through, the toggle would be on again.
    EXPECT_EQ(calls(), (Calls{"bool:false", "string:changed"}));
}

TEST_F(Widgets, SlidersKeepTheirValueInRangeAndNotifyChanges) {
    GameObject* o = element(root, "Volume", {0, 0}, {200, 20});
    o->addComponent<Image>();
    auto* s = o->addComponent<Slider>();
    GameObject* fill = element(o, "Fill", {0, 0}, {0, 0});
    // The slider shows its value by moving this rect's anchors, which is why the checks below read
    // anchorMin and anchorMax rather than a size.
    s->fillRect = fill->getComponent<RectTransform>();
    s->onValueChanged.push_back(bind("setFloat"));
    std::vector<float> seen;
    s->valueChanged.add([&](float v) { seen.push_back(v); });

    // The range becomes 0 to 10. The value stays 0, so this sends no notification and `seen`
    // starts with the 5 set below.
    s->setMaxValue(10);
    struct Case {
        float set;
        float expect;
    } cases[] = {{5, 5}, {12, 10}, {-3, 0}, {2.25f, 2.25f}, {std::nanf(""), 0}};
    for (auto& c : cases) {
        s->setValue(c.set);
        EXPECT_EQ(s->value(), c.expect) << c.set;
    }
    // Listeners get the value after clamping, so 12 arrives as 10 and -3 as 0. Each row ends on a
    // value unlike the one before it, so all five notify; keep that in mind when adding rows.
    EXPECT_EQ(seen, (std::vector<float>{5, 10, 0, 2.25f, 0}));
    EXPECT_EQ(calls(), (Calls{"float:5", "float:10", "float:0", "float:2.25", "float:0"}));
    s->setValue(0);  // unchanged: quiet
    EXPECT_EQ(seen.size(), 5u);

    s->setWholeNumbers(true);
    s->setValue(2.5f);
    EXPECT_EQ(s->value(), 2.0f);  // halves go to the even neighbour
    s->setValue(3.5f);
    EXPECT_EQ(s->value(), 4.0f);
    // Value 4 in a range of 0 to 10 puts the right end of the fill at 0.4 of the width.
    EXPECT_FLOAT_EQ(fill->getComponent<RectTransform>()->anchorMax.x, 0.4f);

    // Dragging sets the value from where the pointer is along the slider.
    s->setWholeNumbers(false);
    // The slider covers x from -100 to 100, so -50 is a quarter of the way along: 0.25 x 10 = 2.5.
    // The press alone sets it, with no move needed.
    pointerDown(0, screen({-50, 0}));
    EXPECT_FLOAT_EQ(s->value(), 2.5f);
    // While held, the pointer may leave the slider; the value then stops at the end of the range.
    pointerMove(0, screen({500, 0}));
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    pointerUp(0, screen({500, 0}));
    pointerMove(0, screen({-100, 0}));  // no longer held
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    s->direction = SliderDirection::RightToLeft;
    pointerDown(0, screen({-50, 0}));
    pointerUp(0, screen({-50, 0}));
    // Measured from the right, -50 is three quarters along, giving 7.5. The fill now grows from
    // the right edge, so its left anchor is 1 - 0.75 = 0.25.
    EXPECT_FLOAT_EQ(s->value(), 7.5f);
    EXPECT_FLOAT_EQ(fill->getComponent<RectTransform>()->anchorMin.x, 0.25f);

    // A scene file may give the value before the range.
    Slider* fresh = element(root, "Rpm", {0, 100}, {200, 20})->addComponent<Slider>();
    ASSERT_TRUE(setField(*fresh, "value", Value(6000.0f)));
    ASSERT_TRUE(setField(*fresh, "maxValue", Value(8000.0f)));
    // Clamping to the default range when the value was set would have lost the 6000. Once the
    // maximum is known, 6000 / 8000 gives 0.75.
    EXPECT_EQ(fresh->value(), 6000.0f);
    EXPECT_FLOAT_EQ(fresh->normalizedValue(), 0.75f);
}

TEST_F(Widgets, ImagesClampTheirFillAndBuildTheFilledShape) {
    GameObject* o = element(root, "Bar", {0, 0}, {200, 20});
    auto* img = o->addComponent<Image>();
    struct Clamp {
        float in, out;
    } clamps[] = {{0.5f, 0.5f}, {1.5f, 1}, {-1, 0}, {std::nanf(""), 0}};
    for (auto& c : clamps) {
        img->setFillAmount(c.in);
        EXPECT_EQ(img->fillAmount(), c.out);
    }
    // Setting the field by name clamps just as the setter does, and a whole number is accepted for
    // a float field.
    ASSERT_TRUE(setField(*img, "fillAmount", Value(7)));
    EXPECT_EQ(img->fillAmount(), 1.0f);

    // One quad is two triangles of three vertices each, with no shared vertices.
    EXPECT_EQ(img->mesh().size(), 6u);  // a simple image is one quad whatever its fill
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Horizontal;
    img->setFillAmount(0.25f);
    const auto& h = img->mesh();
    ASSERT_EQ(h.size(), 6u);
    // A quarter of the 200-unit width is 50, starting at the left edge, which is -100 from the
    // centre.
    EXPECT_FLOAT_EQ(h[1].position.x - h[0].position.x, 50.0f);
    EXPECT_FLOAT_EQ(h[0].position.x, -100.0f);
    img->setFillAmount(0);
    // An empty fill gives no vertices at all, not a quad of zero width.
    EXPECT_TRUE(img->mesh().empty());

    // A radial fill covers its share of the area.
    o->getComponent<RectTransform>()->size = {100, 100};
    img->fillMethod = FillMethod::Radial360;
    for (float f : {0.125f, 0.3f, 0.5f, 0.9f}) {
        img->setFillAmount(f);
        const auto& v = img->mesh();
        ASSERT_EQ(v.size() % 3, 0u);
        float area = 0;
        for (size_t i = 0; i < v.size(); i += 3) {
            Vec3 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            // Half the cross product of two edges is a triangle's area; fabs makes the result
            // independent of the winding order.
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        // The whole square is 10000, so an eighth must give 1250 and a half 5000. At 0.3 and 0.9
        // the cut is by angle and need not match that share of a square's area, so those are only
        // required to be positive.
        if (f == 0.125f || f == 0.5f) {
            EXPECT_NEAR(area, 10000 * f, 1.0f) << f;  // exact on the symmetric cuts
        }
        EXPECT_GT(area, 0.0f);
    }
}
