#pragma once
// Plays the blend of a text blend effect over time, so a scene can make a title fly, spin or
// grow in without code: once, looping, or back and forth. It runs in real time by default, so a
// panel shown while the game is paused (time scale 0) still animates. It restarts each time it
// becomes active, so a panel that is shown again plays again.
#include <vector>

#include "engine/core/object.hpp"
#include "game/effects/text_blend_effects.hpp"

namespace game::TextEffect {

enum class BlendPlayback { Once, Loop, PingPong };

class TextBlendAnimator : public eng::Component {
public:
    eng::Ref<TextBlendEffect> effect;  // none: every blend effect on this object
    float duration = 1;                // seconds from blend 0 to 1
    float delay = 0;                   // seconds at blend 0 before it starts
    BlendPlayback playback = BlendPlayback::Once;
    bool unscaledTime = true;

    // The blend at `seconds` after the start.
    float blendAt(float seconds) const;
    void onEnable() override;
    void update() override;
    static void registerType();

private:
    void apply();
    // The object's blend effects, found again only when its components change (it runs every frame).
    const std::vector<TextBlendEffect*>& objectEffects();
    float time_ = 0;
    std::vector<eng::Ref<eng::Component>> seen_;  // the object's components when last looked
    std::vector<TextBlendEffect*> effects_;
};

}  // namespace game::TextEffect
