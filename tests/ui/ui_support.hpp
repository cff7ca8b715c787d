#pragma once
// Shared by the UI tests: an engine with the UI types registered, input and pointers reset, and a
// component whose actions record what bindings sent them.
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/ui.hpp"

namespace uitest {

class Receiver : public eng::Component {
public:
    std::vector<std::string> calls;
    void ping() { calls.push_back("ping"); }
    void setInt(int v) { calls.push_back("int:" + std::to_string(v)); }
    void setFloat(float v) { calls.push_back("float:" + eng::formatFloat(v)); }
    void setBool(bool v) { calls.push_back(std::string("bool:") + (v ? "true" : "false")); }
    void setText(std::string v) { calls.push_back("string:" + v); }
    void setObject(eng::GameObject* o) { calls.push_back("object:" + (o ? o->name() : std::string("none"))); }
    static void registerType() {
        eng::registerType<Receiver>("Receiver")
            .action("ping", &Receiver::ping)
            .action("setInt", &Receiver::setInt)
            .action("setFloat", &Receiver::setFloat)
            .action("setBool", &Receiver::setBool)
            .action("setText", &Receiver::setText)
            .action("setObject", &Receiver::setObject);
    }
};

struct UiFixture {
    eng::Engine engine;
    UiFixture() {
        eng::registerUiTypes();
        Receiver::registerType();
        eng::Input::reset();
        eng::Screen::reset();
        eng::ui::resetPointers();
        eng::AudioListener::setVolume(1);
        eng::InputSystem::ensure(engine);
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    eng::GameObject* canvas(const std::string& name = "Canvas") {
        eng::GameObject* o = engine.createObject(name);
        o->addComponent<eng::ui::Canvas>();
        return o;
    }
    // A child with a rect of `size` centred at `at` (canvas units from the parent's centre).
    eng::GameObject* element(eng::GameObject* parent, const std::string& name, eng::Vec2 at, eng::Vec2 size) {
        eng::GameObject* o = engine.activeScene().createObject(name, parent);
        auto* rt = o->addComponent<eng::ui::RectTransform>();
        rt->anchoredPosition = at;
        rt->size = size;
        return o;
    }
    // Screen pixel of a canvas point given from the canvas centre, at the default 1280 x 720.
    static eng::Vec2 screen(eng::Vec2 canvasPoint) { return {640 + canvasPoint.x, 360 + canvasPoint.y}; }
};

}  // namespace uitest
