/*
 * Moves the player's settings between eng::Prefs, a PlayerSettings value and the running engine.
 * load() starts from the constructor's defaults, and the read helpers replace unusable stored
 * values as it goes. store() and apply() check nothing themselves, so a caller that fills in the
 * fields must keep them in range. applyStored() writes nothing back to the store.
 */
#include "game/menus/player_settings.hpp"

#include <cmath>

#include "engine/audio/audio_mixer.hpp"
#include "engine/core/api.hpp"
#include "engine/core/log.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/menus/fps_counter.hpp"

namespace game {

namespace {

// A volume as stored; -1 marks "never written" (no player can store it).
float readVolume(const char* key) {
    float v = eng::Prefs::getFloat(key, -1);
    // The exact comparison works because -1 is the very value passed as the default and a float
    // holds it exactly. Zero could not serve as the mark, since it is a valid, silent volume.
    if (v == -1) return 1;
    // NaN would pass both range comparisons, hence the separate finite test.
    if (!std::isfinite(v) || v < 0 || v > 1) {
        eng::log::warn("Settings: stored ", key, " ", v, " is not a volume from 0 to 1; using 1");
        return 1;
    }
    return v;
}

bool readFlag(const char* key, bool def) {
    int v = eng::Prefs::getInt(key, def ? 1 : 0);
    if (v != 0 && v != 1) {
        eng::log::warn("Settings: stored ", key, " ", v, " is neither 0 nor 1; using ", def ? 1 : 0);
        return def;
    }
    return v == 1;
}

// A stored binding: a key name of at most 32 characters; pad buttons start with "pad ".
std::string readBinding(const std::string& key, const std::string& def, bool pad) {
    // The marker separates a key that was never written, which gets the default, from a stored
    // empty string, which means unbound.
    const std::string absent = "\x01";
    std::string v = eng::Prefs::getString(key, absent);
    if (v == absent) return def;
    if (v.empty()) return v;  // unbound on purpose
    // Searching backwards from position 0 can match only at the start. "pad A" is thus accepted
    // for a pad slot and refused for a key slot.
    bool isPad = v.rfind("pad ", 0) == 0;
    if (v.size() > 32 || isPad != pad || v.find_first_of("\x01\n") != std::string::npos) {
        eng::log::warn("Settings: stored ", key, " is not a ", pad ? "gamepad button" : "key", "; using '", def, "'");
        return def;
    }
    return v;
}

}  // namespace

// The store key contains the action's name, so renaming an action in DesktopInput would leave its
// saved bindings unread.
std::string keyBindingKey(eng::DriveAction a) { return std::string("KeyBinding ") + eng::DesktopInput::actionName(a); }
std::string padBindingKey(eng::DriveAction a) { return std::string("PadBinding ") + eng::DesktopInput::actionName(a); }

PlayerSettings::PlayerSettings() {
    for (int i = 0; i < eng::kDriveActionCount; ++i)
        bindings[i] = eng::DesktopInput::defaultBinding(static_cast<eng::DriveAction>(i));
}

PlayerSettings PlayerSettings::load() {
    PlayerSettings s;
    s.master = readVolume(keys::MasterVolume);
    s.music = readVolume(keys::MusicVolume);
    s.effects = readVolume(keys::EffectsVolume);
    int w = eng::Prefs::getInt(keys::ScreenWidth, s.display.width);
    int h = eng::Prefs::getInt(keys::ScreenHeight, s.display.height);
    // Width and height are judged as a pair: 1920 x 100 rejects both, so a stored width is never
    // combined with a default height.
    if (w < 320 || h < 240 || w > 16384 || h > 16384) {
        eng::log::warn("Settings: stored resolution ", w, " x ", h, " cannot be used; using ", s.display.width, " x ",
                       s.display.height);
    } else {
        s.display.width = w;
        s.display.height = h;
    }
    s.display.fullscreen = readFlag(keys::Fullscreen, false);
    s.display.vsync = readFlag(keys::Vsync, true);
    s.showFps = readFlag(keys::ShowFps, false);
    std::string scheme = eng::Prefs::getString(keys::GameMode, "Button");
    // Text other than "Tilt" becomes "Button" without a warning, unlike the values above.
    s.controlScheme = scheme == "Tilt" ? "Tilt" : "Button";
    for (int i = 0; i < eng::kDriveActionCount; ++i) {
        auto a = static_cast<eng::DriveAction>(i);
        // The constructor has already filled this slot, so its present content serves as the
        // default.
        s.bindings[i].key = readBinding(keyBindingKey(a), s.bindings[i].key, false);
        s.bindings[i].pad = readBinding(padBindingKey(a), s.bindings[i].pad, true);
    }
    return s;
}

void PlayerSettings::store() const {
    eng::Prefs::setFloat(keys::MasterVolume, master);
    eng::Prefs::setFloat(keys::MusicVolume, music);
    eng::Prefs::setFloat(keys::EffectsVolume, effects);
    eng::Prefs::setInt(keys::ScreenWidth, display.width);
    eng::Prefs::setInt(keys::ScreenHeight, display.height);
    eng::Prefs::setInt(keys::Fullscreen, display.fullscreen ? 1 : 0);
    eng::Prefs::setInt(keys::Vsync, display.vsync ? 1 : 0);
    eng::Prefs::setInt(keys::ShowFps, showFps ? 1 : 0);
    for (int i = 0; i < eng::kDriveActionCount; ++i) {
        auto a = static_cast<eng::DriveAction>(i);
        eng::Prefs::setString(keyBindingKey(a), bindings[i].key);
        eng::Prefs::setString(padBindingKey(a), bindings[i].pad);
    }
}

void PlayerSettings::apply() const {
    eng::AudioMixer& mix = eng::audioMixer();
    mix.setMasterVolume(master);
    mix.setBusVolume(eng::AudioBus::Music, music);
    mix.setBusVolume(eng::AudioBus::Effects, effects);
    eng::Screen::requestDisplayMode(display);
    for (int i = 0; i < eng::kDriveActionCount; ++i)
        eng::DesktopInput::setBinding(static_cast<eng::DriveAction>(i), bindings[i]);
    // show() returns at once when the counter is already in the wanted state, so applying the
    // settings again does not create a second one.
    FpsCounter::show(showFps);
}

void PlayerSettings::applyStored() { load().apply(); }

}  // namespace game
