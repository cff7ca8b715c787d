/*
 * Enters the UI components in the type registry, pairing text names with their fields, properties
 * and actions, and then adds the audio and animation types. registerUiTypes() is the entry point
 * and registerWidgets() does the bulk of the work. Plain members are entered as fields, while
 * values kept behind a setter are entered as properties, so writes by name pass through the same
 * setter as writes from code. Base types are registered ahead of the types that name them with
 * base<>().
 */
#include "engine/core/registry.hpp"
#include "engine/ui/ui.hpp"

namespace eng {

namespace {
using namespace ui;

// What a widget's event passes to a binding without an argument of its own.
ArgKind eventArgument(const TypeInfo& owner, const std::string& field) {
    // Only onValueChanged carries a value, and its kind depends on the owner: Bool for a Toggle,
    // Float for a Slider. Other events, such as a Button's onClick, give None. isA() lets types
    // derived from those two count as well.
    if (field != "onValueChanged") return ArgKind::None;
    if (owner.isA(registry().find(typeid(Toggle)))) return ArgKind::Bool;
    if (owner.isA(registry().find(typeid(Slider)))) return ArgKind::Float;
    return ArgKind::None;
}

void registerWidgets() {
    registerRecord<ActionBinding>("ActionBinding")
        .field("target", &ActionBinding::target)
        .field("component", &ActionBinding::component)
        .field("action", &ActionBinding::action)
        .field("argType", &ActionBinding::argType, argKindNames())
        .field("intValue", &ActionBinding::intValue)
        .field("floatValue", &ActionBinding::floatValue)
        .field("boolValue", &ActionBinding::boolValue)
        .field("stringValue", &ActionBinding::stringValue)
        .field("objectValue", &ActionBinding::objectValue)
        .check([](const ActionBinding& b, const TypeInfo& owner, const std::string& field) {
            // The same binding can suit one event and not another, so the check needs the owner
            // and field as well as the binding. The lookup of Toggle and Slider runs when a
            // binding is checked, not here, which is why this record can come before both are
            // registered.
            return checkBinding(b, eventArgument(owner, field));
        });

    registerType<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleWithScreenSize", &Canvas::scaleWithScreenSize)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortOrder", &Canvas::sortOrder);

    registerType<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("size", &RectTransform::size)
        .field("pivot", &RectTransform::pivot)
        .action("stretchToParent", &RectTransform::stretchToParent);

    // Graphic is abstract, so no object carries a bare one; the entry holds what Image, Text and
    // Dial share through base<Graphic>().
    registerType<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget)
        .action("markVerticesDirty", &Graphic::markVerticesDirty);

    // The name lists follow the order of the enumerators in ImageType and FillMethod, so a change
    // to either enum has to be made here too. fillAmount goes through its setter, which keeps
    // values read by name in range: 1.5 is stored as 1 and a NaN as 0.
    registerType<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("type", &Image::type, {"Simple", "Filled"})
        .field("fillMethod", &Image::fillMethod, {"Horizontal", "Vertical", "Radial360"})
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .property<float>("fillAmount", [](const Image& i) { return i.fillAmount(); },
                         [](Image& i, float f) { i.setFillAmount(f); })
        .action("setFillAmount", &Image::setFillAmount);

    // The alignment names run row by row from the upper left, so MiddleRight is at index 5 (row 1
    // times 3, plus column 2). They have to keep the order of the enum behind Text::alignment.
    registerType<Text>("Text")
        .base<Graphic>()
        .property<std::string>("text", [](const Text& t) { return t.text(); },
                               [](Text& t, const std::string& s) { t.setText(s); })
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment,
               {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
                "LowerCenter", "LowerRight"})
        .field("lineSpacing", &Text::lineSpacing)
        .field("horizontalOverflow", &Text::horizontalOverflow, {"Wrap", "Overflow"})
        .action("setText", &Text::setText);

    // The value is entered twice: as a property, to be read and written as data, and as the
    // setValue action, to be called by a binding. Both end in Dial::setValue().
    registerType<Dial>("Dial")
        .base<Graphic>()
        .field("minValue", &Dial::minValue)
        .field("maxValue", &Dial::maxValue)
        .field("startAngle", &Dial::startAngle)
        .field("endAngle", &Dial::endAngle)
        .field("thickness", &Dial::thickness)
        .field("trackColor", &Dial::trackColor)
        .field("needle", &Dial::needle)
        .property<float>("value", [](const Dial& d) { return d.value(); }, [](Dial& d, float v) { d.setValue(v); })
        .action("setValue", &Dial::setValue);

    // Entered once for the three widgets below that name Selectable as their base.
    registerType<Selectable>("Selectable").field("interactable", &Selectable::interactable);

    // `cancel` is the mark cancelFocus() looks for, so setting it makes this button answer the
    // back control while it is reachable.
    registerType<Button>("Button")
        .base<Selectable>()
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("cancel", &Button::cancel)
        .action("click", &Button::click);

    // Writing isOn as data uses setIsOnWithoutNotify(), while the action of a binding uses
    // setIsOn(). Keep the two apart: routing the property through setIsOn() would make loading a
    // value behave like a user's change.
    registerType<Toggle>("Toggle")
        .base<Selectable>()
        .property<bool>("isOn", [](const Toggle& t) { return t.isOn(); },
                        [](Toggle& t, bool on) { t.setIsOnWithoutNotify(on); })
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged)
        .action("setIsOn", &Toggle::setIsOn)
        .action("toggle", &Toggle::toggle);

    // As with Toggle, the value property takes the setter without notification and the setValue
    // action takes the other one. The limits and wholeNumbers are properties too, because Slider
    // keeps them behind setters.
    registerType<Slider>("Slider")
        .base<Selectable>()
        .property<float>("minValue", [](const Slider& s) { return s.minValue(); },
                         [](Slider& s, float v) { s.setMinValue(v); })
        .property<float>("maxValue", [](const Slider& s) { return s.maxValue(); },
                         [](Slider& s, float v) { s.setMaxValue(v); })
        .property<bool>("wholeNumbers", [](const Slider& s) { return s.wholeNumbers(); },
                        [](Slider& s, bool on) { s.setWholeNumbers(on); })
        .property<float>("value", [](const Slider& s) { return s.value(); },
                         [](Slider& s, float v) { s.setValueWithoutNotify(v); })
        .field("direction", &Slider::direction, {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"})
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .action("setValue", &Slider::setValue);

    registerType<EventSystem>("EventSystem")
        .field("useTouches", &EventSystem::useTouches)
        .field("useMouse", &EventSystem::useMouse)
        .field("navigation", &EventSystem::navigation);
}
}  // namespace

void registerUiTypes() {
    registerWidgets();
    registerAudioTypes();
    // Fading is the UI's property: the animator below knows nothing of graphics.
    addAnimProperty({"alpha", false, [](GameObject& o, const Vec3& v) {
                         // Sets the alpha outright instead of multiplying it: graphics at 0.5 and
                         // 1 both end at 0.3 when v.x is 0.3, and their differences are lost. Only
                         // x is read, and 1.4 is clamped to 1. No dirty mark is needed, since
                         // Graphic::mesh() notices the changed colour by itself.
                         for (Graphic* g : o.getComponentsInChildren<Graphic>(true)) g->color.a = clamp01(v.x);
                     }});
    registerAnimTypes();
}

}  // namespace eng
