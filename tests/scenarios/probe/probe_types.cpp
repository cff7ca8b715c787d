/*
 * Registers the components that scene scripts create, drive and read back, so that engine
 * behaviour shows up as ordinary field values. The engine calls hooks such as awake, start, update
 * and the contact events, and these add to counters or record what they were told. Actions change
 * a field or call one engine service. ProbeButton goes the other way: it walks its ProbeClick
 * records and calls actions on other objects by name. The types live in unnamed namespaces, so
 * registerProbeTypes must run before scripts can reach them by name.
 */
#include "probe_types.hpp"

#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/services/build_settings.hpp"
#include "engine/ui/ui.hpp"

namespace {

using namespace eng;

// One button binding, held as text: type picks the component on the target and action the call.
// The argument stays a string until ProbeButton::click knows what kind the action takes.
struct ProbeClick {
    Ref<GameObject> target;
    std::string type;
    std::string action;
    std::string argument;
};

}  // namespace
// Stands at global scope, so the unnamed namespace is closed before it and reopened after it.
ENG_RECORD(ProbeClick);

namespace {

class Probe : public Component {
public:
    // Values count from 0 in the order of the name list given at registration; a new one must take
    // the same place in both.
    enum class Mode { Idle, Run, Stop };
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    Vec3 offset;
    Color tint;
    Mode mode = Mode::Idle;
    std::vector<int> weights;
    Ref<GameObject> target;
    Ref<Probe> partner;
    int awakes = 0, starts = 0, updates = 0;
    float elapsed = 0, realElapsed = 0;

    static int created;      // objects made since launch
    // Shared by all probes: after one says "a" and another "b", their labels differ but this holds
    // "b".
    static std::string lastSaid;

    void awake() override {
        ++awakes;
        // Counted on awake and not lowered in onDestroy, so destroyed probes remain in the total.
        ++created;
        log::info("probe '", gameObject().name(), "' awake");
    }
    void start() override { ++starts; }
    void update() override {
        ++updates;
        elapsed += Time::deltaTime();
        realElapsed += Time::unscaledDeltaTime();
    }
    void onDestroy() override { log::info("probe '", gameObject().name(), "' destroyed"); }

    void bump() { ++count; }
    void add(int n) { count += n; }
    void scaleSpeed(float f) { speed *= f; }
    void say(std::string s) {
        label = s;
        lastSaid = s;
    }
    void setFlag(bool b) { flag = b; }
    void setMode(int m) { mode = static_cast<Mode>(m); }
    void point(GameObject* o) { target.reset(o); }
    void openScene(std::string name) { SceneManager::loadScene(name); }
    // A name that loads no template is passed over without creating anything.
    void spawnTemplate(std::string name) {
        if (GameObject* t = loadTemplate(name)) instantiate(*t);
    }
    void remember() { Prefs::setInt("probe.count", count); }
    // The key is the same for all probes, so one can recall what another remembered. The default
    // of -1 tells "nothing stored" from a stored 0.
    void recall() { count = Prefs::getInt("probe.count", -1); }
    void keepAcrossScenes() { dontDestroyOnLoad(&gameObject()); }
    // The text goes into label because that is a registered field a script can read.
    void readSetting(std::string key) { label = BuildSettings::global().valueText(key); }
    void setVolume(float v) { AudioListener::setVolume(v); }
};
int Probe::created = 0;
std::string Probe::lastSaid = "nobody";

// Waits `delay` seconds of game time after it starts, then sets `done` (and logs).
class ProbeTimer : public Component {
public:
    float delay = 1;
    bool realTime = false;
    bool done = false;
    void start() override { startRoutine(run()); }
    Routine run() {
        // realTime is read once, before the wait; changing it later does not switch a wait already
        // under way.
        if (realTime) co_await WaitRealSeconds{delay};
        else co_await WaitSeconds{delay};
        done = true;
        log::info("timer on '", gameObject().name(), "' done");
    }
};

// Counts the frames in which its key went down or was held, and keeps the last accelerometer reading.
class ProbeInput : public Component {
public:
    // Looked up again in each update, so it can be changed midway; the two counters then go on
    // from where they were.
    std::string key = "space";
    int downs = 0;
    int held = 0;
    Vec3 accel;
    void update() override {
        downs += Input::getKeyDown(key);
        held += Input::getKey(key);
        accel = Input::acceleration();
    }
};

// Counts the trigger and collision events its object receives.
class ProbeContacts : public Component {
public:
    int enters = 0, exits = 0, hits = 0;
    // Written by all three hooks, so after an exit it names the object that was left.
    std::string lastOther;
    float lastSpeed = 0;
    void onTriggerEnter(Collider& other) override {
        ++enters;
        lastOther = other.gameObject().name();
    }
    void onTriggerExit(Collider& other) override {
        ++exits;
        lastOther = other.gameObject().name();
    }
    void onCollisionEnter(Collision& c) override {
        ++hits;
        // A collision may come without an object; the name is then cleared, so an older one is not
        // mistaken for this hit.
        lastOther = c.gameObject ? c.gameObject->name() : "";
        lastSpeed = c.relativeVelocity.length();
    }
};

// Calls each binding's action on the target's component, with its argument, as a UI button does.
class ProbeButton : public Component {
public:
    std::vector<ProbeClick> clicks;
    int clicked = 0;
    void click() {
        // Counts the click itself, even when there are no bindings or none finds its component.
        ++clicked;
        for (auto& b : clicks) {
            GameObject* o = b.target.get();
            // A missing target and a missing component both end as null and share the warning
            // below; later bindings still run.
            Component* c = o ? o->getComponent(b.type) : nullptr;
            if (!c) {
                log::warn("button '", gameObject().name(), "': no ", b.type, " on its target");
                continue;
            }
            const ActionInfo* a = c->typeInfo()->action(b.action);
            Value arg;
            // Both numeric kinds go through a float, so "3" for an int action arrives as 3.0, and
            // empty text counts as 0.
            if (a && (a->arg == ArgKind::Int || a->arg == ArgKind::Float)) arg = Value(std::stof(b.argument.empty() ? "0" : b.argument));
            else if (!b.argument.empty()) arg = Value(b.argument);
            callAction(*c, b.action, arg);
        }
    }
};

}  // namespace

void registerProbeTypes() {
    registerRecord<ProbeClick>("ProbeClick")
        .field("target", &ProbeClick::target)
        .field("type", &ProbeClick::type)
        .field("action", &ProbeClick::action)
        .field("argument", &ProbeClick::argument);
    registerType<Probe>("Probe")
        .field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("flag", &Probe::flag)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("mode", &Probe::mode, {"Idle", "Run", "Stop"})
        .field("weights", &Probe::weights)
        .field("target", &Probe::target)
        .field("partner", &Probe::partner)
        .field("awakes", &Probe::awakes)
        .field("starts", &Probe::starts)
        .field("updates", &Probe::updates)
        .field("elapsed", &Probe::elapsed)
        .field("realElapsed", &Probe::realElapsed)
        .staticField("created", &Probe::created)
        .staticField("lastSaid", &Probe::lastSaid)
        .action("bump", &Probe::bump)
        .action("add", &Probe::add)
        .action("scaleSpeed", &Probe::scaleSpeed)
        .action("say", &Probe::say)
        .action("setFlag", &Probe::setFlag)
        .action("setMode", &Probe::setMode)
        .action("point", &Probe::point)
        .action("openScene", &Probe::openScene)
        .action("spawnTemplate", &Probe::spawnTemplate)
        .action("remember", &Probe::remember)
        .action("recall", &Probe::recall)
        .action("keepAcrossScenes", &Probe::keepAcrossScenes)
        .action("readSetting", &Probe::readSetting)
        .action("setVolume", &Probe::setVolume);
    registerType<ProbeTimer>("ProbeTimer")
        .field("delay", &ProbeTimer::delay)
        .field("realTime", &ProbeTimer::realTime)
        .field("done", &ProbeTimer::done);
    registerType<ProbeInput>("ProbeInput")
        .field("key", &ProbeInput::key)
        .field("downs", &ProbeInput::downs)
        .field("held", &ProbeInput::held)
        .field("accel", &ProbeInput::accel);
    registerType<ProbeContacts>("ProbeContacts")
        .field("enters", &ProbeContacts::enters)
        .field("exits", &ProbeContacts::exits)
        .field("hits", &ProbeContacts::hits)
        .field("lastOther", &ProbeContacts::lastOther)
        .field("lastSpeed", &ProbeContacts::lastSpeed);
    // click is itself an action, so a binding can press another button.
    registerType<ProbeButton>("ProbeButton")
        .field("clicks", &ProbeButton::clicks)
        .field("clicked", &ProbeButton::clicked)
        .action("click", &ProbeButton::click);
}
