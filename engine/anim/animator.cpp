/*
 * Turns keyframe tracks into changes on game objects, using a process-wide table of named
 * properties. play() resets the clock, resolves each track's target once and samples straight
 * away; update() then checks transitions, advances the clock and samples again. Targets sit in a
 * list parallel to the current state's tracks, and sample() pairs the two by index. The current
 * state is remembered by name and looked up on each use, never kept as a pointer between calls.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {
// An entry's place in this table is the number AnimTrack::property stores, so reordering the
// built-in entries would change what existing tracks drive: 0 is "position", 3 is "active".
std::vector<AnimProperty>& propertyTable() {
    static std::vector<AnimProperty> table = {
        {"position", false, [](GameObject& o, const Vec3& v) { o.transform().setLocalPosition(v); }},
        {"rotation", false, [](GameObject& o, const Vec3& v) { o.transform().setLocalEulerAngles(v); }},
        {"scale", false, [](GameObject& o, const Vec3& v) { o.transform().setLocalScale(v); }},
        {"active", true, [](GameObject& o, const Vec3& v) { o.setActive(v.x > 0.5f); }},
    };
    return table;
}

// Gives nullptr for a number outside the table, negative ones included. The pointer leads into the
// vector, so it holds only until addAnimProperty() makes the table grow.
const AnimProperty* propertyAt(int index) {
    const auto& t = propertyTable();
    return index >= 0 && static_cast<size_t>(index) < t.size() ? &t[static_cast<size_t>(index)] : nullptr;
}

// Relies on the keys being in time order: the last key's time is then the track's length.
float lastTime(const AnimTrack& t) { return t.keys.empty() ? 0.0f : t.keys.back().time; }

// Needs at least one key, because front() is read unchecked; sample() skips empty tracks first.
// With x = 10 at 0 s and x = 20 at 2 s, t = 0.5 gives f = 0.25 and x = 12.5, while a stepped
// property stays at 10 until t reaches 2.
Vec3 valueAt(const AnimTrack& track, float t, bool stepped) {
    const auto& k = track.keys;
    if (t <= k.front().time) return k.front().value;
    for (std::size_t i = 0; i + 1 < k.size(); ++i) {
        if (t >= k[i].time && t <= k[i + 1].time) {
            // The segment includes its end, so a time exactly on the later key has to give that
            // key's value here.
            if (stepped) return t >= k[i + 1].time ? k[i + 1].value : k[i].value;
            float span = k[i + 1].time - k[i].time;
            float f = span > 0 ? (t - k[i].time) / span : 1.0f;
            return k[i].value + (k[i + 1].value - k[i].value) * f;
        }
    }
    return k.back().value;
}
}  // namespace

// Replacing in place keeps the index, so tracks that hold that number pick up the new behaviour. A
// new name goes to the end and leaves the earlier numbers as they were.
void addAnimProperty(AnimProperty p) {
    auto& t = propertyTable();
    int at = animPropertyIndex(p.name);
    if (at >= 0) t[static_cast<size_t>(at)] = std::move(p);
    else t.push_back(std::move(p));
}

const std::vector<AnimProperty>& animProperties() { return propertyTable(); }

int animPropertyIndex(const std::string& name) {
    const auto& t = propertyTable();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i].name == name) return static_cast<int>(i);
    return -1;
}

// The first match wins when names repeat. The pointer leads into `states`, so it must not be kept
// across a change to that list.
const AnimState* Animator::findState(const std::string& name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::play(const std::string& name) {
    const AnimState* st = findState(name);
    if (!st) {
        log::error("Animator on '", gameObject().path(), "' has no state '", name, "'");
        return;
    }
    current_ = name;
    time_ = 0;
    targets_.clear();
    for (const AnimTrack& tr : st->tracks) {
        GameObject* target = tr.target.empty() ? &gameObject() : gameObject().findChild(tr.target);
        if (!target)
            log::warn("Animator on '", gameObject().path(), "', state '", name, "': no child '", tr.target, "'");
        if (!propertyAt(tr.property))
            log::warn("Animator on '", gameObject().path(), "', state '", name, "': no property number ", tr.property);
        // A missing target still gets an entry, a null one, so that targets_[i] keeps matching
        // tracks[i]; sample() passes over it.
        targets_.emplace_back(target);
    }
    // Keep this last: applying a property can run hooks that destroy this animator, after which no
    // member may be touched.
    sample();
}

// While active, a matching transition starts its state inside this call. While inactive the value
// is only stored, and onEnable() acts on it later.
void Animator::setInteger(const std::string& name, int value) {
    auto it = std::find_if(parameters.begin(), parameters.end(), [&](const AnimParameter& p) { return p.name == name; });
    if (it == parameters.end()) parameters.push_back({name, value});
    else it->value = value;
    if (isActiveAndEnabled()) checkTransitions();
}

int Animator::getInteger(const std::string& name) const {
    for (auto& p : parameters)
        if (p.name == name) return p.value;
    return 0;
}

// No known state counts as finished. With tracks ending at 1 s and 3 s, time_ = 2 gives false and
// time_ = 3 gives true.
bool Animator::isFinished() const {
    const AnimState* st = findState(current_);
    if (!st) return true;
    for (const AnimTrack& tr : st->tracks) {
        if (tr.keys.empty()) continue;
        // A looping track whose last key is at 0 has no length to repeat, so it doesn't hold the
        // state open.
        if (tr.loop && lastTime(tr) > 0) return false;
        if (time_ < lastTime(tr)) return false;
    }
    return true;
}

// List order is priority: the first transition that fits is taken and the pass ends there.
void Animator::checkTransitions() {
    for (const AnimTransition& t : transitions) {
        // Leaving out transitions into the current state keeps a parameter that stays at its value
        // from restarting that state every frame.
        if (t.state == current_ || (!t.from.empty() && t.from != current_)) continue;
        if (getInteger(t.parameter) != t.value) continue;
        if (!findState(t.state)) continue;
        play(t.state);
        return;
    }
}

// Parameters are checked after the default state starts, so one set beforehand can override it at
// once. Without a usable defaultState the former state and time carry on.
void Animator::onEnable() {
    if (!defaultState.empty() && hasState(defaultState)) play(defaultState);
    checkTransitions();
}

void Animator::update() {
    checkTransitions();
    const AnimState* st = findState(current_);
    if (!st) return;
    float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // The two speeds multiply: dt 0.02 with speeds 2 and 0.5 adds 0.02 s. A negative product runs
    // back to 0 and stops there. The total is not wrapped, because each looping track wraps it by
    // its own length.
    time_ = std::max(0.0f, time_ + dt * speed * st->speed);
    sample();
}

void Animator::sample() {
    const AnimState* st = findState(current_);
    if (!st) return;
    // Lets the loop find out, without touching a member, that an applied property destroyed this
    // animator.
    Ref<Animator> self(this);
    // Both bounds are needed, since the tracks may have been edited after play() filled targets_.
    for (std::size_t i = 0; i < st->tracks.size() && i < targets_.size(); ++i) {
        const AnimTrack& tr = st->tracks[i];
        GameObject* target = targets_[i].get();
        const AnimProperty* prop = propertyAt(tr.property);
        if (!target || !prop || tr.keys.empty()) continue;
        float end = lastTime(tr);
        // At time_ = 5 with the last key at 2, a loop samples 1 and a one-shot holds 2. Testing
        // end > 0 keeps fmod from a zero divisor, which would give NaN.
        float t = tr.loop && end > 0 ? std::fmod(time_, end) : std::min(time_, end);
        prop->apply(*target, valueAt(tr, t, prop->stepped));
        if (!self) return;  // a hook run by showing or hiding destroyed us
        if (findState(current_) != st) return;  // a hook changed the states
    }
}

namespace {
// Keeps table order, so a name's place in this list equals its property number.
std::vector<std::string> propertyNames() {
    std::vector<std::string> names;
    for (auto& p : propertyTable()) names.push_back(p.name);
    return names;
}
}  // namespace

// Only the authored fields are registered; the current state, its time and the targets are set by
// play().
void registerAnimTypes() {
    registerRecord<AnimKey>("AnimKey").field("time", &AnimKey::time).field("value", &AnimKey::value);
    registerRecord<AnimTrack>("AnimTrack")
        .field("target", &AnimTrack::target)
        .field("property", &AnimTrack::property, propertyNames())
        .field("keys", &AnimTrack::keys)
        .field("loop", &AnimTrack::loop);
    registerRecord<AnimState>("AnimState")
        .field("name", &AnimState::name)
        .field("tracks", &AnimState::tracks)
        .field("speed", &AnimState::speed);
    registerRecord<AnimTransition>("AnimTransition")
        .field("from", &AnimTransition::from)
        .field("parameter", &AnimTransition::parameter)
        .field("value", &AnimTransition::value)
        .field("state", &AnimTransition::state);
    registerRecord<AnimParameter>("AnimParameter").field("name", &AnimParameter::name).field("value", &AnimParameter::value);
    registerType<Animator>("Animator")
        .field("states", &Animator::states)
        .field("transitions", &Animator::transitions)
        .field("parameters", &Animator::parameters)
        .field("defaultState", &Animator::defaultState)
        .field("speed", &Animator::speed)
        .field("unscaledTime", &Animator::unscaledTime)
        .action("play", &Animator::play);
}

}  // namespace eng
