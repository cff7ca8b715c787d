/*
 * Gives the engine tests a component that writes each hook it receives into a shared journal, and
 * a fixture that owns an engine. Tests add labelled Recorders, step the engine through the
 * fixture, then count journal entries or compare their positions. The journal is one list for the
 * whole process, so the fixture empties it before each test. Recorder also carries a field of many
 * kinds and a few actions, which the registry tests reach by name.
 */
#pragma once
// Small components shared by the engine tests: one that records every hook it receives.
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace enginetest {

using Journal = std::vector<std::string>;
inline Journal& journal() {
    static Journal j;
    return j;
}

class Recorder : public eng::Component {
public:
    std::string label = "r";
    int intField = 0;
    float floatField = 0;
    bool boolField = false;
    std::string textField;
    eng::Vec3 vecField;
    eng::Quat quatField;
    eng::Color colorField;
    std::vector<int> listField;
    eng::Ref<eng::GameObject> objectRef;
    eng::Ref<Recorder> recorderRef;
    int pings = 0;
    std::string lastText;

    // Entries read "label.hook", for example "Menu.start". Tests match the whole string, so a
    // change of this format breaks their counts.
    void note(const std::string& hook) { journal().push_back(label + "." + hook); }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixed"); }
    void lateUpdate() override { note("late"); }
    void onDestroy() override { note("destroy"); }
    void ping() { ++pings; note("ping"); }
    void say(std::string t) { lastText = t; note("say:" + t); }
    // Changes the field without a journal entry, unlike the two actions above.
    void add(int n) { intField += n; }

    static int instances;
    static void registerType() {
        eng::registerType<Recorder>("Recorder")
            .field("label", &Recorder::label)
            .field("intField", &Recorder::intField)
            .field("floatField", &Recorder::floatField)
            .field("boolField", &Recorder::boolField)
            .field("textField", &Recorder::textField)
            .field("vecField", &Recorder::vecField)
            .field("quatField", &Recorder::quatField)
            .field("colorField", &Recorder::colorField)
            .field("listField", &Recorder::listField)
            .field("objectRef", &Recorder::objectRef)
            .field("recorderRef", &Recorder::recorderRef)
            .staticField("instances", &Recorder::instances)
            .action("ping", &Recorder::ping)
            .action("say", &Recorder::say)
            .action("add", &Recorder::add);
    }
};
// Defined inline because several test sources include this header; a plain definition would clash
// at link time.
inline int Recorder::instances = 0;

// Counts hooks without journaling (for loops over many frames).
inline int count(const std::string& entry) {
    int n = 0;
    // The comparison adds 1 for an exact match and 0 otherwise.
    for (auto& e : journal()) n += e == entry;
    return n;
}
// Gives the first match, or -1 if there is none, so check for presence before comparing two
// positions: a missing entry would seem to come first.
inline int indexOf(const std::string& entry) {
    for (size_t i = 0; i < journal().size(); ++i)
        if (journal()[i] == entry) return static_cast<int>(i);
    return -1;
}

struct EngineFixture {
    eng::Engine engine;
    EngineFixture() {
        Recorder::registerType();
        journal().clear();
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    Recorder* recorder(eng::GameObject* o, const std::string& label) {
        auto r = std::make_unique<Recorder>();
        r->label = label;  // before the hooks run, so they are journaled under it
        // The object owns the component after the move and r is empty, so the pointer has to come
        // from addComponent. The cast holds because the component was made as a Recorder just
        // above.
        return static_cast<Recorder*>(o->addComponent(std::move(r)));
    }
};

}  // namespace enginetest
