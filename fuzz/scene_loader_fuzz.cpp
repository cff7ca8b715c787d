// Fuzzes the scene and template loader and the catalogue reader. An input is a scene file,
// optionally followed by a NUL byte and the text of the template "t" (which the scene, and the
// template itself, may place). Whatever the loader accepts is built into a running scene and one
// frame is run, since making objects from an accepted file must never fail.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/data/catalogue.hpp"
#include "engine/data/scene_loader.hpp"

namespace {

using namespace eng;

struct Leg {
    std::string name;
    Vec3 at;
    std::vector<Ref<GameObject>> marks;
};

}  // namespace
ENG_RECORD(Leg);

namespace {

class Node : public Component {
public:
    enum class Mode { A, B, C };
    int i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vec2 v2;
    Vec3 v3;
    Vec4 v4;
    Quat q;
    Color c;
    Mode mode = Mode::A;
    std::vector<int> ints;
    std::vector<Leg> legs;
    Ref<GameObject> obj;
    Ref<Node> node;
    Ref<Transform> anchor;
    Leg leg;
    void update() override {
        // Follow the references the file set, as a script would.
        if (node) node->i += 1;
        if (obj) obj->transform().setLocalPosition(obj->transform().localPosition());
    }
};

const char* kTemplateOne = R"({"object": {"name": "One", "components": [{"type": "Node", "fields": {"obj": "One/Kid"}}], "children": [{"name": "Kid"}]}})";

bool setUp() {
    log::setStderrLevel(log::Level::Error);
    registerCoreTypes();
    registerRecord<Leg>("Leg").field("name", &Leg::name).field("at", &Leg::at).field("marks", &Leg::marks);
    registerType<Node>("Node")
        .field("i", &Node::i)
        .field("f", &Node::f)
        .field("b", &Node::b)
        .field("s", &Node::s)
        .field("v2", &Node::v2)
        .field("v3", &Node::v3)
        .field("v4", &Node::v4)
        .field("q", &Node::q)
        .field("c", &Node::c)
        .field("mode", &Node::mode, {"A", "B", "C"})
        .field("ints", &Node::ints)
        .field("legs", &Node::legs)
        .field("obj", &Node::obj)
        .field("node", &Node::node)
        .field("anchor", &Node::anchor)
        .field("leg", &Node::leg);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = setUp();
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string sceneText = input, templateText;
    if (auto nul = input.find('\0'); nul != std::string::npos) {
        sceneText = input.substr(0, nul);
        templateText = input.substr(nul + 1);
    }
    data::TemplateReader reader = [&](const std::string& name, std::string& file, std::string& text, std::string& error) {
        file = name + ".json";
        if (name == "t") text = templateText;
        else if (name == "one") text = kTemplateOne;
        else {
            error = "no such template";
            return false;
        }
        return true;
    };
    data::LoadLimits limits;
    limits.maxObjects = 5000;
    std::string error;
    auto bp = data::loadSceneText(sceneText, "fuzz.json", reader, error, limits);
    if (bp) {
        Engine engine;
        std::vector<BuildEntry> list;
        list.push_back({0, "fuzz", [bp](std::string&) { return makeCodeScene([bp](Scene& s) { bp->instantiate(s); }); }});
        engine.setBuildList(std::move(list));
        engine.openSceneNow(*engine.findBuildEntry(0));
        engine.step(1.0 / 60.0);
    }
    if (!templateText.empty()) {
        auto t = data::loadTemplateText(templateText, "t.json", reader, error, limits);
        if (t) {
            auto obj = t->buildDetached(t->roots.at(0));
            (void)obj;
        }
    }
    data::Catalogue::parse(sceneText, "catalogue.json", "", error);
    return 0;
}
