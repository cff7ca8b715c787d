/*
 * Runs the registration function of fifteen effect types in one fixed sequence, starting with the
 * AnimationCurve records, followed by the text effects and then the ocean, screenshot and ambient
 * scripts. Nothing here discovers types by itself: a new script in this group has to get its own
 * include and its own call.
 */
#include "game/effects/register.hpp"

#include "game/effects/ambient_scripts.hpp"
#include "game/effects/animation_curve.hpp"
#include "game/effects/ocean.hpp"
#include "game/effects/screenshots.hpp"
#include "game/effects/text_blend_animator.hpp"
#include "game/effects/text_blend_effects.hpp"
#include "game/effects/text_effects.hpp"

namespace game {

void registerEffectsTypes() {
    AnimationCurve::registerRecords();
    TextEffect::TextEffectBase::registerType();
    TextEffect::TextPosition::registerType();
    TextEffect::TextRotation::registerType();
    TextEffect::TextScale::registerType();
    TextEffect::TextBlendEffect::registerType();
    TextEffect::TextBlendPosition::registerType();
    TextEffect::TextBlendRotation::registerType();
    TextEffect::TextBlendScale::registerType();
    TextEffect::TextBlendAnimator::registerType();
    Ocean::registerType();
    screenshots_::registerType();
    SkyboxRenderer::registerType();
    ChildCreator::registerType();
    AudioDetector::registerType();
    TSTrafficLightGroupManager::registerType();
}

}  // namespace game
