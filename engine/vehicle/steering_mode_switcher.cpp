#include "engine/vehicle/steering_mode_switcher.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/wheel.hpp"

namespace eng {

void SteeringModeSwitcher::setPreset(int p) {
    preset_ = ((p % 3) + 3) % 3;
    // Before it starts (a scene or a copy being set up) the wheels may not hold their own
    // factors yet; start applies the preset.
    if (life().started) apply();
}

void SteeringModeSwitcher::nextPreset() { setPreset(preset_ + 1); }

void SteeringModeSwitcher::start() { apply(); }

void SteeringModeSwitcher::apply() {
    auto* v = gameObject().getComponent<VehicleController>();
    if (!v) return;
    if (v->wheels.empty()) v->refreshParts();
    if (!captured_ || normalFactors_.size() != v->wheels.size()) {
        // The template's own factors are what "normal" means; capture them before changing any.
        normalFactors_.clear();
        for (auto& w : v->wheels) normalFactors_.push_back(w ? w->steerFactor : 0.0f);
        captured_ = true;
    }
    v->skidSteering = preset_ == Skid;
    for (size_t i = 0; i < v->wheels.size(); ++i) {
        Wheel* w = v->wheels[i].get();
        if (!w) continue;
        float normal = normalFactors_[i];
        switch (preset_) {
            case Normal: w->steerFactor = normal; break;
            case Skid: w->steerFactor = 0; break;
            case Crab: w->steerFactor = normal != 0 ? std::fabs(normal) : 1.0f; break;
        }
    }
}

}  // namespace eng
