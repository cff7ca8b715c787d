/*
 * Collects keys, mouse buttons, touches, analogue axes and tilt into one process-wide InputState
 * that scripts poll. Key, button and touch events are only noted when they arrive, as flag bits or
 * queue entries, and advanceFrame turns them into what the getters report, once per frame through
 * InputSystem::beginFrame. Mouse position, axis values and accelerometer readings are stored
 * directly. Key names become small codes through a table kept apart from the state, so codes
 * outlast reset(). Each access through st() also registers the input system with the current
 * engine, if there is one.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/log.hpp"

namespace eng {

namespace {

struct TouchEvent {
    enum Kind { Down, Move, Up, Cancel } kind;
    int id;
    Vec2 pos;
};

// Every key name ever used, as a small number: the per-frame questions then cost a table read,
// not a string. Process-wide and never forgotten (a game asks about a few dozen names).
struct NameHash {
    using is_transparent = void;
    // Strings and views hash through the same function, so with is_transparent and equal_to<> a
    // map keyed by std::string can be searched with a string_view without building a string first.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class V = int>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;
struct KeyTable {
    std::vector<std::string> names;  // canonical name by code
    std::vector<bool> mouse;         // by code: a mouse button, not a key
    NameMap<> byName;                  // canonical name -> code
    NameMap<> bySpelling;              // the name as asked -> code
};
KeyTable& keyTable() {
    static KeyTable t;
    return t;
}

// A spelling seen before is answered by the first look-up. A new one is reduced by keyName and
// shares the code of its canonical name, or gets the next free index. If "escape" has code 7, the
// first "Esc" finds 7 in byName and is stored in bySpelling, so the second "Esc" skips keyName.
int codeOf(std::string_view spelled) {
    KeyTable& t = keyTable();
    if (auto it = t.bySpelling.find(spelled); it != t.bySpelling.end()) return it->second;
    std::string canonical = Input::keyName(spelled);
    int code;
    if (auto it = t.byName.find(canonical); it != t.byName.end()) {
        code = it->second;
    } else {
        code = static_cast<int>(t.names.size());
        t.names.push_back(canonical);
        t.mouse.push_back(canonical.rfind("mouse ", 0) == 0);
        t.byName.emplace(std::move(canonical), code);
    }
    t.bySpelling.emplace(std::string(spelled), code);
    return code;
}

// Keys and mouse buttons share one table; mouse buttons are named "mouse 0", "mouse 1", ...
int mouseCode(int button) {
    // Resolved once, so later calls build no strings. The index is not checked here: callers go
    // through validButton first.
    static const std::array<int, 8> codes = [] {
        std::array<int, 8> c{};
        for (int b = 0; b < 8; ++b) c[static_cast<std::size_t>(b)] = codeOf("mouse " + std::to_string(b));
        return c;
    }();
    return codes[static_cast<std::size_t>(button)];
}
bool isMouse(int code) { return keyTable().mouse[static_cast<std::size_t>(code)]; }

// Feeding sets kHeld and kTap; advanceFrame derives kDown and kPrev from them. The getters read
// only the last two, which is why a press shows up no earlier than the next frame.
enum KeyFlag : std::uint8_t {
    kHeld = 1,  // held now
    kTap = 2,   // down in the coming frame at least
    kDown = 4,  // this frame
    kPrev = 8,  // the frame before
};

struct InputState {
    std::vector<std::uint8_t> keys;  // KeyFlags by key code
    int downCount = 0;               // keys and buttons with kDown
    int keysHeld = 0;                // keys (not buttons) with kDown
    int keysWentDown = 0;            // keys (not buttons) with kDown but not kPrev
    Vec2 mouse;
    std::vector<Touch> touches;
    std::vector<TouchEvent> pending;
    Vec3 accel;
    Vec3 emulated{0, -1, 0};
    bool emulate = false;
    std::vector<int> keyLeft{codeOf("left")}, keyRight{codeOf("right")}, keyForward{codeOf("up")},
        keyBack{codeOf("down")};
    NameMap<float> axes;  // by name, as given

    // A code past the end belongs to a key that was asked about but has not been fed, and -1 is a
    // default KeyCode; both read as up.
    std::uint8_t flags(int code) const {
        return code >= 0 && static_cast<std::size_t>(code) < keys.size() ? keys[static_cast<std::size_t>(code)] : 0;
    }
    std::uint8_t& flagsFor(int code) {
        if (static_cast<std::size_t>(code) >= keys.size()) keys.resize(static_cast<std::size_t>(code) + 1, 0);
        return keys[static_cast<std::size_t>(code)];
    }
    void hold(int code, bool held) {
        std::uint8_t& f = flagsFor(code);
        f = held ? static_cast<std::uint8_t>(f | kHeld | kTap) : static_cast<std::uint8_t>(f & ~kHeld);
    }
};

InputState& st() {
    // Building the state calls codeOf for the arrow keys. That works because codeOf uses
    // keyTable() and not st(), which would re-enter this initialisation.
    static InputState s;
    // Whoever touches input first makes sure the running engine advances it every frame. An
    // engine cannot be told from a gone one at the same address, so this asks every time.
    if (Engine* e = Engine::currentPtr()) InputSystem::ensure(*e);
    return s;
}

// Entries are lower case and trimmed, since keyName does that before looking. No target is itself
// an entry, so one look-up is enough and a canonical name maps to itself.
const std::map<std::string, std::string>& aliases() {
    static const std::map<std::string, std::string> m = {
        {"esc", "escape"},          {"enter", "return"},          {"spacebar", "space"},
        {"leftarrow", "left"},      {"rightarrow", "right"},      {"uparrow", "up"},
        {"downarrow", "down"},      {"left arrow", "left"},       {"right arrow", "right"},
        {"up arrow", "up"},         {"down arrow", "down"},       {"leftshift", "left shift"},
        {"rightshift", "right shift"}, {"leftcontrol", "left ctrl"}, {"rightcontrol", "right ctrl"},
        {"left control", "left ctrl"}, {"right control", "right ctrl"}, {"leftalt", "left alt"},
        {"rightalt", "right alt"},  {"del", "delete"},            {"alpha0", "0"},
        {"alpha1", "1"},            {"alpha2", "2"},              {"alpha3", "3"},
        {"alpha4", "4"},            {"alpha5", "5"},              {"alpha6", "6"},
        {"alpha7", "7"},            {"alpha8", "8"},              {"alpha9", "9"},
    };
    return m;
}

bool validButton(int button) {
    if (button >= 0 && button < 8) return true;
    log::warn("Input: mouse button ", button, " does not exist (0..7)");
    return false;
}

// The pointer goes into the touches vector, so adding or erasing a touch can invalidate it;
// advanceFrame looks the finger up again for each event.
Touch* findTouch(int id) {
    for (auto& t : st().touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

bool isDown(int code) { return st().flags(code) & kDown; }

float approach(float cur, float target, float maxDelta) { return moveTowards(cur, target, maxDelta); }

}  // namespace

const char* touchPhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return "?";
}

// " LeftArrow " becomes "leftarrow", then "left". A name of spaces alone ends up empty, which
// pressKey and setKeyHeld refuse.
std::string Input::keyName(std::string_view name) {
    std::string s;
    s.reserve(name.size());
    for (char c : name) s.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t first = s.find_first_not_of(' ');
    s = first == std::string::npos ? std::string() : s.substr(first);
    auto it = aliases().find(s);
    return it == aliases().end() ? s : it->second;
}

Input::KeyCode Input::keyCode(std::string_view name) { return KeyCode{codeOf(name)}; }

bool Input::getKey(KeyCode key) { return isDown(key.index); }
// An edge compares two bits: kDown alone (4) is a press, both (12) a key still down, kPrev alone
// (8) a release.
bool Input::getKeyDown(KeyCode key) { return (st().flags(key.index) & (kDown | kPrev)) == kDown; }
bool Input::getKeyUp(KeyCode key) { return (st().flags(key.index) & (kDown | kPrev)) == kPrev; }

bool Input::getKey(std::string_view name) {
    if (st().downCount == 0) return false;  // the usual answer, without looking the name up
    return getKey(keyCode(name));
}
bool Input::getKeyDown(std::string_view name) {
    if (st().downCount == 0) return false;
    return getKeyDown(keyCode(name));
}
// No early exit on downCount here: on the frame the last key is released the count is 0 while
// kPrev still marks the release.
bool Input::getKeyUp(std::string_view name) { return getKeyUp(keyCode(name)); }

bool Input::anyKey() { return st().keysHeld > 0; }
bool Input::anyKeyDown() { return st().keysWentDown > 0; }

bool Input::getAnyKey(std::span<const KeyCode> keys) {
    const InputState& s = st();
    if (s.downCount == 0) return false;
    for (KeyCode k : keys)
        if (s.flags(k.index) & kDown) return true;
    return false;
}

std::vector<std::string> Input::keysDown() {
    std::vector<std::string> out;
    const InputState& s = st();
    for (std::size_t c = 0; c < s.keys.size(); ++c)
        if ((s.keys[c] & (kDown | kPrev)) == kDown && !isMouse(static_cast<int>(c)))
            out.push_back(keyTable().names[c]);
    std::sort(out.begin(), out.end());
    return out;
}

void Input::pressKey(std::string_view name) {
    int code = codeOf(name);
    if (keyTable().names[static_cast<std::size_t>(code)].empty()) {
        log::warn("Input: a key press needs a key name");
        return;
    }
    st().flagsFor(code) |= kTap;
}

void Input::setKeyHeld(std::string_view name, bool held) {
    int code = codeOf(name);
    if (keyTable().names[static_cast<std::size_t>(code)].empty()) {
        log::warn("Input: a held key needs a key name");
        return;
    }
    st().hold(code, held);
}

Vec2 Input::mousePosition() { return st().mouse; }
void Input::setMousePosition(Vec2 pixels) { st().mouse = pixels; }
// validButton must come first: && then keeps an out-of-range button away from the unchecked array
// in mouseCode.
bool Input::getMouseButton(int button) { return validButton(button) && isDown(mouseCode(button)); }
bool Input::getMouseButtonDown(int button) {
    return validButton(button) && getKeyDown(KeyCode{mouseCode(button)});
}
bool Input::getMouseButtonUp(int button) {
    return validButton(button) && getKeyUp(KeyCode{mouseCode(button)});
}
void Input::setMouseButtonHeld(int button, bool held) {
    if (!validButton(button)) return;
    st().hold(mouseCode(button), held);
}

int Input::touchCount() { return static_cast<int>(st().touches.size()); }
// Returns a reference even for a bad index, so a default Touch stands in for it. A reference to a
// real touch is good only until advanceFrame or reset() changes the list.
const Touch& Input::getTouch(int index) {
    static const Touch none{};
    if (index < 0 || index >= touchCount()) {
        log::warn("Input: no touch with index ", index, " (", touchCount(), " touches)");
        return none;
    }
    return st().touches[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return st().touches; }
void Input::touchDown(int id, Vec2 p) { st().pending.push_back({TouchEvent::Down, id, p}); }
void Input::touchMove(int id, Vec2 p) { st().pending.push_back({TouchEvent::Move, id, p}); }
void Input::touchUp(int id, Vec2 p) { st().pending.push_back({TouchEvent::Up, id, p}); }
// A cancel carries no position, so it takes the finger's latest one: the last queued event for it,
// or else its current position. With a touch at (10, 10) and a queued move to (30, 10), the cancel
// is put at (30, 10) and adds no movement of its own.
void Input::touchCancel(int id) {
    Vec2 p;
    if (Touch* t = findTouch(id)) p = t->position;
    for (auto& e : st().pending)
        if (e.id == id) p = e.pos;
    st().pending.push_back({TouchEvent::Cancel, id, p});
}

Vec3 Input::acceleration() { return st().emulate ? st().emulated : st().accel; }
void Input::setAcceleration(Vec3 g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        log::warn("Input: acceleration reading ", toString(g), " ignored (not a number)");
        return;
    }
    st().accel = g;
}
void Input::setAccelerationEmulated(bool on) {
    // Only switching from off to on sets the tilt upright; repeating the call while on keeps the
    // current tilt. The readings in accel are left alone and show again once emulation is off.
    if (on && !st().emulate) st().emulated = {0, -1, 0};
    st().emulate = on;
}
bool Input::accelerationEmulated() { return st().emulate; }
void Input::setEmulationKeys(std::string left, std::string right, std::string forward, std::string back) {
    setEmulationKeyLists(std::vector<std::string>{std::move(left)}, std::vector<std::string>{std::move(right)},
                         std::vector<std::string>{std::move(forward)}, std::vector<std::string>{std::move(back)});
}
void Input::setEmulationKeyLists(std::vector<std::string> left, std::vector<std::string> right,
                                 std::vector<std::string> forward, std::vector<std::string> back) {
    auto canonical = [](const std::vector<std::string>& names) {
        std::vector<int> codes;
        for (const auto& n : names) codes.push_back(codeOf(n));
        return codes;
    };
    st().keyLeft = canonical(left);
    st().keyRight = canonical(right);
    st().keyForward = canonical(forward);
    st().keyBack = canonical(back);
}

void Input::advanceFrame(double realDt) {
    InputState& s = st();
    // Keys and buttons.
    s.downCount = s.keysHeld = s.keysWentDown = 0;
    for (std::size_t c = 0; c < s.keys.size(); ++c) {
        std::uint8_t& f = s.keys[c];
        bool down = f & (kHeld | kTap);
        bool was = f & kDown;
        // For a tap the byte goes 2, 4, 8, 0: fed, down, released, idle. A key held for two frames
        // goes 3, 5, 13, then 12 once let go, then 8 and 0. kTap is dropped here so that a tap
        // counts once.
        f = static_cast<std::uint8_t>((f & kHeld) | (was ? kPrev : 0) | (down ? kDown : 0));
        s.downCount += down;
        if (down && !isMouse(static_cast<int>(c))) {
            ++s.keysHeld;
            s.keysWentDown += !was;
        }
    }

    // Touches: last frame's ended fingers go, the rest settle, then the queued events apply. A
    // finger may change phase only once per frame from Began to Ended; a lift queued right
    // behind its touch waits for the next frame so that scripts see both.
    s.touches.erase(std::remove_if(s.touches.begin(), s.touches.end(),
                                   [](const Touch& t) {
                                       return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                   }),
                    s.touches.end());
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    std::vector<TouchEvent> later;
    // Once one event of a finger is put off, its following events are put off too, so they keep
    // their order. For down, up, down between two frames, the next three frames show Began, Ended
    // and Began again.
    std::set<int> deferred;
    for (const TouchEvent& e : s.pending) {
        if (deferred.count(e.id)) {
            later.push_back(e);
            continue;
        }
        Touch* t = findTouch(e.id);
        switch (e.kind) {
            case TouchEvent::Down:
                if (!t) {
                    s.touches.push_back(Touch{e.id, e.pos, {}, TouchPhase::Began});
                } else if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
                    later.push_back(e);  // the same finger again: a new touch in the next frame
                    deferred.insert(e.id);
                } else {
                    t->deltaPosition = t->deltaPosition + (e.pos - t->position);
                    t->position = e.pos;
                    // Began stays for its whole frame even if the finger moves, so that scripts
                    // see the start; the movement still shows in deltaPosition.
                    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                }
                break;
            case TouchEvent::Move:
                if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
                if (e.pos == t->position) break;
                t->deltaPosition = t->deltaPosition + (e.pos - t->position);
                t->position = e.pos;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                break;
            case TouchEvent::Up:
            case TouchEvent::Cancel:
                if (!t) break;
                if (t->phase == TouchPhase::Began) {
                    later.push_back(e);
                    deferred.insert(e.id);
                    break;
                }
                t->deltaPosition = t->deltaPosition + (e.pos - t->position);
                t->position = e.pos;
                t->phase = e.kind == TouchEvent::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                break;
        }
    }
    s.pending = std::move(later);

    // Emulated tilt.
    if (s.emulate) {
        // This block runs after the key pass because isDown reads the kDown bits set there, so a
        // tilt key acts in the frame it goes down.
        auto anyDown = [](const std::vector<int>& keys) {
            return std::any_of(keys.begin(), keys.end(), [](int k) { return isDown(k); });
        };
        float dx = (anyDown(s.keyRight) ? 0.5f : 0.0f) - (anyDown(s.keyLeft) ? 0.5f : 0.0f);
        float dz = (anyDown(s.keyForward) ? 0.5f : 0.0f) - (anyDown(s.keyBack) ? 0.5f : 0.0f);
        // At a realDt of 0.05 s the step is 0.2, so a held key takes x from 0 to 0.2, 0.4 and then
        // 0.5. A negative realDt counts as zero.
        float step = static_cast<float>(std::max(0.0, realDt)) * 4.0f;
        s.emulated.x = approach(s.emulated.x, dx, step);
        s.emulated.y = -1;
        s.emulated.z = approach(s.emulated.z, dz, step);
    }
}

// The fresh state has the arrow keys as tilt keys, emulation off and no axes. Held keys are
// forgotten too and read as up until they are fed again.
void Input::reset() { st() = InputState{}; }

float Input::getAxis(std::string_view name) {
    const NameMap<float>& axes = st().axes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

void Input::setAxis(std::string_view name, float value) {
    // The finite check comes before clamp, since clamp would let NaN through. 1.7 is stored as 1,
    // and NaN or infinity as 0.
    float v = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    NameMap<float>& axes = st().axes;
    if (auto it = axes.find(name); it != axes.end()) it->second = v;
    else axes.emplace(std::string(name), v);
}

InputSystem& InputSystem::ensure(Engine& engine) {
    // One process-wide system: input is process-wide, and a system that outlives an engine holds
    // nothing of it. Adding it to an engine twice is a no-op. It is not one the engine owns, as
    // each owned system lengthens every look-up of the engine's own systems.
    static InputSystem system;
    engine.addSystem(&system);
    return system;
}

void InputSystem::beginFrame(double realDt) { Input::advanceFrame(realDt); }

}  // namespace eng
