#include "engine/render/resolution_controller.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
float snap(float s) { return std::round(s / ResolutionController::kStep) * ResolutionController::kStep; }
}  // namespace

ResolutionController::ResolutionController(float minScale, float maxScale, float start, float budgetSeconds)
    : min_(std::min(minScale, maxScale)), max_(std::max(minScale, maxScale)), budget_(std::max(budgetSeconds, 1e-4f)) {
    scale_ = std::clamp(snap(start), min_, max_);
}

float ResolutionController::update(float frameSeconds) {
    if (!(frameSeconds > 0)) return scale_;  // NaN, zero or negative: nothing learnt
    const float t = std::min(frameSeconds, budget_ * 3);
    average_ = average_ > 0 ? average_ + (t - average_) * 0.2f : t;
    if (++sinceDecision_ < kDecideEvery) return scale_;
    sinceDecision_ = 0;
    // Aim at 85 % of the budget: frame times scatter around their mean, and the slow tail is
    // what a player feels. Shaded pixels go with the square of the scale, so the scale that
    // would fit is the current one times the square root of the time ratio. Down fast, up slowly
    // (one step), with a dead band between, so it settles instead of hunting.
    const float aim = budget_ * 0.85f;
    float next = scale_;
    if (average_ > aim) {
        next = std::min(scale_ - kStep, snap(scale_ * std::sqrt(aim / average_)));
    } else if (average_ < aim * 0.7f) {
        next = scale_ + kStep;
    }
    next = std::clamp(next, min_, max_);
    if (next != scale_) {
        scale_ = next;
        // The average was for the old scale; start it again from the next frames.
        average_ = 0;
    }
    return scale_;
}

}  // namespace eng
