/*
 * Averages frames over windows of at least half a second and writes the result to a label. show()
 * instantiates the template or destroys the object, and `_instance` records which of the two
 * states holds. awake() claims that reference and onDestroy() gives it up.
 */
#include "game/menus/fps_counter.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace game {

eng::Ref<FpsCounter> FpsCounter::_instance;

void FpsCounter::awake() {
    // A second counter removes its own object and returns before it can claim the reference.
    if (_instance && _instance.get() != this) {
        eng::destroy(&gameObject());
        return;
    }
    _instance = this;
    eng::dontDestroyOnLoad(&gameObject());
}

void FpsCounter::update() {
    elapsed_ += eng::Time::unscaledDeltaTime();
    ++frames_;
    if (elapsed_ < 0.5) return;
    if (eng::ui::Text* t = label.get()) {
        char buf[48];
        // For example 30 frames in 0.5 s print "60 FPS  16.7 ms". The counter was raised above, so
        // the division by `frames_` never meets zero.
        std::snprintf(buf, sizeof buf, "%d FPS  %.1f ms", static_cast<int>(std::lround(frames_ / elapsed_)),
                      1000.0 * elapsed_ / frames_);
        t->setText(buf);
    }
    elapsed_ = 0;
    frames_ = 0;
}

void FpsCounter::onDestroy() {
    // After show(false) and show(true) in one frame the reference may already belong to the new
    // counter, which the old one must not clear.
    if (_instance.get() == this) _instance.reset();
}

void FpsCounter::show(bool on) {
    if (on == static_cast<bool>(_instance)) return;
    if (on) {
        if (eng::GameObject* t = eng::loadTemplate("fps counter")) eng::instantiate(*t);  // its awake takes the instance
    } else {
        eng::destroy(&_instance->gameObject());
        _instance.reset();  // a show(true) in the same frame makes a new one
    }
}

void FpsCounter::registerType() {
    eng::registerType<FpsCounter>("FpsCounter")
        .staticField("_instance", &FpsCounter::_instance)
        .field("label", &FpsCounter::label);
}

}  // namespace game
