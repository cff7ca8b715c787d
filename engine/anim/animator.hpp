#pragma once
// Plays named animation states on an object and its children. A state is a list of tracks; each
// track drives one property of one object (a child path below the animator's object, empty for
// the object itself) through keyframes, linearly between them and holding the first and last
// values outside them. The properties a track can name (checked when a scene file is read):
//   "position"  local position (x, y, z)
//   "rotation"  local Euler angles in degrees (x, y, z), so a key at 360 makes a full turn
//   "scale"     local scale (x, y, z)
//   "active"    value.x > 0.5 shows the object, else hides it (stepped, no blending)
// and those the modules above add (the UI's "alpha": value.x is the colour alpha of every UI
// graphic on the object and below it).
// A looping track starts over after its last key; the others stop there. Integer parameters
// drive transitions: whenever parameter == value (and the current state is `from`, or `from` is
// empty) the animator goes to `state`. A state is applied at once when it starts, then every
// frame, in game time or, with unscaledTime, in real time (menus shown while the game is paused).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"

namespace eng {

// What a track drives: the name files give it, and how a sampled value is applied.
struct AnimProperty {
    std::string name;
    bool stepped = false;  // jumps from key to key, no blending
    std::function<void(GameObject& target, const Vec3& value)> apply;
};
// Adds a property (or replaces the one of that name). Call before registerAnimTypes, which fixes
// the names scene files may give.
void addAnimProperty(AnimProperty p);
const std::vector<AnimProperty>& animProperties();
// The index of a property for AnimTrack::property, -1 when there is none of that name.
int animPropertyIndex(const std::string& name);

struct AnimKey {
    float time = 0;
    Vec3 value;
};
struct AnimTrack {
    std::string target;               // child path; empty: the animator's own object
    int property = 0;                 // index into animProperties() (0: "position")
    std::vector<AnimKey> keys;        // in time order
    bool loop = false;
};
struct AnimState {
    std::string name;
    std::vector<AnimTrack> tracks;
    float speed = 1;
};
struct AnimTransition {
    std::string from;  // empty: from any state
    std::string parameter;
    int value = 0;
    std::string state;
};
struct AnimParameter {
    std::string name;
    int value = 0;
};

class Animator : public Component {
public:
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::vector<AnimParameter> parameters;  // integer parameters and their current values
    std::string defaultState;               // played each time the animator becomes active
    float speed = 1;
    bool unscaledTime = false;

    // Starts `state` from its beginning; an unknown name is logged and changes nothing.
    void play(const std::string& state);
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name) const;  // 0 for a parameter never set
    const std::string& currentState() const { return current_; }
    bool isPlaying(const std::string& state) const { return !current_.empty() && current_ == state; }
    float stateTime() const { return time_; }
    // True once every track of the current state has passed its last key (never for a looping one).
    bool isFinished() const;
    bool hasState(const std::string& name) const { return findState(name) != nullptr; }

    void onEnable() override;
    void update() override;

private:
    const AnimState* findState(const std::string& name) const;
    void checkTransitions();
    void sample();
    std::string current_;
    float time_ = 0;
    std::vector<Ref<GameObject>> targets_;  // per track of the current state
};

void registerAnimTypes();

}  // namespace eng

ENG_RECORD(eng::AnimKey);
ENG_RECORD(eng::AnimTrack);
ENG_RECORD(eng::AnimState);
ENG_RECORD(eng::AnimTransition);
ENG_RECORD(eng::AnimParameter);
