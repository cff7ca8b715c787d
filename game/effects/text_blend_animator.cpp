/*
 * Keeps a clock that restarts on enable, maps it to a blend from 0 to 1 and pushes that into the
 * chosen effect or the object's own effects. Enabling applies the blend at once, so a replay does
 * not start with the last run's final pose. SetBlend is called only on a changed value, because
 * each call makes the text rebuild its vertices; a finished Once run therefore costs no rebuilds.
 */
#include "game/effects/text_blend_animator.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace game::TextEffect {

float TextBlendAnimator::blendAt(float seconds) const {
    float t = seconds - delay;
    if (t <= 0) return 0;
    // Written so that zero, negative and NaN durations all jump to the end before the division.
    if (!(duration > 0)) return 1;
    float cycles = t / duration;
    switch (playback) {
        case BlendPlayback::Once: return std::min(1.0f, cycles);
        // With a duration of 2, 5 seconds is 2.5 cycles, so 0.5. A whole cycle gives 0, not 1.
        case BlendPlayback::Loop: return cycles - std::floor(cycles);
        case BlendPlayback::PingPong: {
            // One period is two cycles, there and back: 1.25 cycles gives 2 - 1.25 = 0.75.
            float p = std::fmod(cycles, 2.0f);
            return p <= 1 ? p : 2 - p;
        }
    }
    return 1;
}

void TextBlendAnimator::apply() {
    float b = blendAt(time_);
    if (effect) {
        if (effect->Blend() != b) effect->SetBlend(b);
        return;
    }
    for (TextBlendEffect* e : objectEffects())
        if (!e->life().destroyed && e->Blend() != b) e->SetBlend(b);
}

// The raw pointers in effects_ are good only while the component list matches seen_, so go through
// this check instead of reading effects_ directly.
const std::vector<TextBlendEffect*>& TextBlendAnimator::objectEffects() {
    const auto& all = gameObject().components();
    bool same = all.size() == seen_.size();
    // A component seen before that has gone fails the check even if another took its address.
    for (std::size_t i = 0; same && i < all.size(); ++i) same = seen_[i].get() == all[i].get();
    if (!same) {
        seen_.clear();
        for (const auto& c : all) seen_.emplace_back(c.get());
        effects_.clear();
        for (const auto& c : all)
            if (auto* e = dynamic_cast<TextBlendEffect*>(c.get())) effects_.push_back(e);
    }
    return effects_;
}

void TextBlendAnimator::onEnable() {
    time_ = 0;
    apply();
}

void TextBlendAnimator::update() {
    time_ += unscaledTime ? eng::Time::unscaledDeltaTime() : eng::Time::deltaTime();
    apply();
}

void TextBlendAnimator::registerType() {
    eng::registerType<TextBlendAnimator>("TextBlendAnimator")
        .field("effect", &TextBlendAnimator::effect)
        .field("duration", &TextBlendAnimator::duration)
        .field("delay", &TextBlendAnimator::delay)
        .field("playback", &TextBlendAnimator::playback, {"Once", "Loop", "PingPong"})
        .field("unscaledTime", &TextBlendAnimator::unscaledTime);
}

}  // namespace game::TextEffect
