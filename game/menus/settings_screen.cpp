/*
 * Lets the player change sound, display, control scheme and driving bindings on a single shared
 * screen. Button actions edit the loaded copy in values_ and then go through changed(), which
 * stores it, applies it and redraws the labels. Rebinding takes two steps: BindKey() or BindPad()
 * marks an action as waiting, and a later update() gives it the first fitting key. While an action
 * waits, Escape ends the wait instead of closing the screen.
 */
#include "game/menus/settings_screen.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/menus/fps_counter.hpp"

namespace game {

eng::Ref<SettingsScreen> SettingsScreen::_instance;

namespace {
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }
std::string onOff(bool on) { return on ? "ON" : "OFF"; }
// Turns a stored input name into label text: "pad a" loses its four-character prefix and shows as
// "A", and an unbound action shows as "-". Characters pass as unsigned char because toupper is
// undefined for negative values.
std::string shown(const std::string& name) {
    if (name.empty()) return "-";
    std::string s = name.rfind("pad ", 0) == 0 ? name.substr(4) : name;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
}  // namespace

void SettingsScreen::awake() {
    if (_instance && _instance.get() != this) {
        eng::destroy(&gameObject());  // one screen at a time
        return;
    }
    _instance = this;
    values_ = PlayerSettings::load();
    quietFrame_ = eng::Time::frameCount();
}

void SettingsScreen::start() { refresh(); }

void SettingsScreen::onDestroy() {
    // A duplicate removed by awake() can end up here too, and it must not clear the reference to
    // the screen that stays open.
    if (_instance.get() == this) _instance.reset();
}

void SettingsScreen::update() {
    // Holds back Escape as well as bindings, so the press that opened the screen cannot close it
    // in the same frame.
    if (eng::Time::frameCount() == quietFrame_) return;
    if (waiting_ < 0) {
        if (eng::Input::getKeyDown("escape")) Close();
        return;
    }
    for (const std::string& k : eng::Input::keysDown()) {
        if (k == "escape") {
            waiting_ = -1;
            refresh();
            return;
        }
        bool pad = k.rfind("pad ", 0) == 0;
        // A key pressed while a pad button is awaited, or the reverse, is passed over and the wait
        // goes on.
        if (pad != waitingPad_) continue;
        eng::DriveBinding& b = values_.bindings[waiting_];
        (waitingPad_ ? b.pad : b.key) = k;
        // One key drives one action: the action that had it gives it up.
        for (int i = 0; i < eng::kDriveActionCount; ++i) {
            if (i == waiting_) continue;
            std::string& other = waitingPad_ ? values_.bindings[i].pad : values_.bindings[i].key;
            if (other == k) other.clear();
        }
        // Ended before changed(), whose refresh would otherwise still draw the prompt. The return
        // matters too: with waiting_ at -1, another pass of the loop would index the bindings with
        // -1.
        waiting_ = -1;
        changed();
        return;
    }
}

// Counts in whole tenths so repeated steps do not pile up float error: 0.42 with delta 1 rounds to
// 4, becomes 5 and returns 0.5. At 1.0 a further step gives 11, which is clamped back to 10.
float SettingsScreen::step(float v, int delta) {
    int tenths = static_cast<int>(std::lround(v * 10)) + std::clamp(delta, -1, 1);
    return std::clamp(tenths, 0, 10) / 10.0f;
}

void SettingsScreen::Master(int delta) {
    values_.master = step(values_.master, delta);
    changed();
}
void SettingsScreen::Music(int delta) {
    values_.music = step(values_.music, delta);
    changed();
}
void SettingsScreen::Effects(int delta) {
    values_.effects = step(values_.effects, delta);
    changed();
}

// Finds the current size in kResolutions and moves one entry, stopping at either end without
// wrapping. For an unlisted size a negative delta picks the last entry, and 0 or more the first.
void SettingsScreen::Resolution(int delta) {
    eng::DisplayMode& d = values_.display;
    int at = -1;
    for (int i = 0; i < kResolutionCount; ++i)
        if (kResolutions[i].width == d.width && kResolutions[i].height == d.height) at = i;
    // A size not in the list (stored by hand) steps to the list's nearest end.
    int next = at < 0 ? (delta < 0 ? kResolutionCount - 1 : 0) : std::clamp(at + std::clamp(delta, -1, 1), 0, kResolutionCount - 1);
    d.width = kResolutions[next].width;
    d.height = kResolutions[next].height;
    changed();
}

void SettingsScreen::Fullscreen() {
    values_.display.fullscreen = !values_.display.fullscreen;
    changed();
}
void SettingsScreen::Vsync() {
    values_.display.vsync = !values_.display.vsync;
    changed();
}
void SettingsScreen::FpsToggle() {
    values_.showFps = !values_.showFps;
    changed();
}

void SettingsScreen::ControlScheme() {
    // Text other than "Tilt" turns into "Tilt", so an unknown stored scheme becomes a known one at
    // the first press.
    values_.controlScheme = values_.controlScheme == "Tilt" ? "Button" : "Tilt";
    eng::Prefs::setString(keys::GameMode, values_.controlScheme);
    changed();
}

// Marks the action and leaves the key to update(). The range check keeps waiting_ a valid index
// into the bindings; a call during another wait moves the wait to the new action.
void SettingsScreen::BindKey(int action) {
    if (action < 0 || action >= eng::kDriveActionCount) return;
    waiting_ = action;
    waitingPad_ = false;
    quietFrame_ = eng::Time::frameCount();  // the click's own frame is not the key
    refresh();
}
void SettingsScreen::BindPad(int action) {
    // BindKey() sets waitingPad_ to false, so the flag is raised after it, and the second refresh
    // moves the prompt to the pad label.
    BindKey(action);
    if (waiting_ == action) waitingPad_ = true;
    refresh();
}

void SettingsScreen::Defaults() {
    std::string scheme = values_.controlScheme;
    values_ = PlayerSettings();
    values_.controlScheme = scheme;  // a control scheme is a choice, not a setting to reset
    // Drops a wait in progress, so the next key press does not alter the fresh defaults.
    waiting_ = -1;
    changed();
}

void SettingsScreen::Close() {
    if (!closeToScene.empty()) {
        eng::SceneManager::loadScene(closeToScene);
        return;
    }
    eng::destroy(&gameObject());
}

void SettingsScreen::changed() {
    values_.store();
    values_.apply();
    refresh();
}

void SettingsScreen::label(const std::string& path, const std::string& text) {
    eng::Transform* t = transform().find(path);
    eng::ui::Text* label = t ? t->gameObject().getComponent<eng::ui::Text>() : nullptr;
    if (!label) {
        eng::log::error("SettingsScreen: no text at '", path, "' below '", gameObject().path(), "'");
        return;
    }
    label->setText(text);
}

void SettingsScreen::refresh() {
    label("Panel/Master/Value", percent(values_.master));
    label("Panel/Music/Value", percent(values_.music));
    label("Panel/Effects/Value", percent(values_.effects));
    label("Panel/Resolution/Value", std::to_string(values_.display.width) + " x " + std::to_string(values_.display.height));
    label("Panel/Fullscreen/Switch/Label", onOff(values_.display.fullscreen));
    label("Panel/Vsync/Switch/Label", onOff(values_.display.vsync));
    label("Panel/Fps/Switch/Label", onOff(values_.showFps));
    label("Panel/Controls/Switch/Label", values_.controlScheme == "Tilt" ? "TILT" : "BUTTONS");
    // Row names carry the action's index, as in "Panel/Bind 0/Key/Label", so the template needs a
    // row for each action from 0 to kDriveActionCount - 1.
    for (int i = 0; i < eng::kDriveActionCount; ++i) {
        std::string row = "Panel/Bind " + std::to_string(i) + "/";
        bool wait = waiting_ == i;
        label(row + "Key/Label", wait && !waitingPad_ ? "PRESS A KEY" : shown(values_.bindings[i].key));
        label(row + "Pad/Label", wait && waitingPad_ ? "PRESS A BUTTON" : shown(values_.bindings[i].pad));
    }
}

SettingsScreen* SettingsScreen::open() {
    if (_instance) return _instance.get();
    eng::GameObject* t = eng::loadTemplate("settings screen");
    eng::GameObject* o = t ? eng::instantiate(*t) : nullptr;
    return o ? o->getComponent<SettingsScreen>() : nullptr;
}

void SettingsScreenOpener::OpenSettings() { SettingsScreen::open(); }

void SettingsScreen::registerType() {
    eng::registerType<SettingsScreen>("SettingsScreen")
        .staticField("_instance", &SettingsScreen::_instance)
        .field("closeToScene", &SettingsScreen::closeToScene)
        .action("Master", &SettingsScreen::Master)
        .action("Music", &SettingsScreen::Music)
        .action("Effects", &SettingsScreen::Effects)
        .action("Resolution", &SettingsScreen::Resolution)
        .action("Fullscreen", &SettingsScreen::Fullscreen)
        .action("Vsync", &SettingsScreen::Vsync)
        .action("FpsToggle", &SettingsScreen::FpsToggle)
        .action("ControlScheme", &SettingsScreen::ControlScheme)
        .action("BindKey", &SettingsScreen::BindKey)
        .action("BindPad", &SettingsScreen::BindPad)
        .action("Defaults", &SettingsScreen::Defaults)
        .action("Close", &SettingsScreen::Close);
}

void registerSettingsScreenTypes() {
    SettingsScreen::registerType();
    eng::registerType<SettingsScreenOpener>("SettingsScreenOpener").action("OpenSettings", &SettingsScreenOpener::OpenSettings);
    FpsCounter::registerType();
}

}  // namespace game
