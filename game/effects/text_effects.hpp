#pragma once
// The three text effects that apply one value to every character: a move (wrapped into the
// rect), a turn about the anchor and a scale about it.
#include "game/effects/text_effect_base.hpp"

namespace game::TextEffect {

class TextPosition : public TextEffectBase {
public:
    eng::Vec2 _distance{0, 0};
    AlignmentType _alignment = AlignmentType::MiddleCenter;

    eng::Vec2 Distance() const { return _distance; }
    void SetDistance(eng::Vec2 v);
    void Modify(std::vector<UIVertex>& stream) override;
    void update() override;
    static void registerType();

private:
    eng::Vec2 _cacheDistance{0, 0};
    AlignmentType _cacheAlignment = AlignmentType::MiddleCenter;
};

class TextRotation : public TextEffectBase {
public:
    float _angle = 0;  // degrees, counter-clockwise
    AlignmentType _alignment = AlignmentType::MiddleCenter;

    float Angle() const { return _angle; }
    void SetAngle(float v);
    void Modify(std::vector<UIVertex>& stream) override;
    void update() override;
    static void registerType();

private:
    float _cacheAngle = 0;
    AlignmentType _cacheAlignment = AlignmentType::MiddleCenter;
};

class TextScale : public TextEffectBase {
public:
    eng::Vec2 _scale{1, 1};
    AlignmentType _alignment = AlignmentType::MiddleCenter;

    eng::Vec2 Scale() const { return _scale; }
    void SetScale(eng::Vec2 v);
    void Modify(std::vector<UIVertex>& stream) override;
    void update() override;
    static void registerType();

private:
    eng::Vec2 _cacheScale{1, 1};
    AlignmentType _cacheAlignment = AlignmentType::MiddleCenter;
};

}  // namespace game::TextEffect
