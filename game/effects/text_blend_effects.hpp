#pragma once
// The three blending text effects: each character goes from a start value to an end value as
// the one blend parameter runs from 0 to 1, the first character first, each over a stretch of
// `_interval` characters of the sweep. One animated number makes a text fly, spin or grow in
// letter by letter.
#include "game/effects/animation_curve.hpp"
#include "game/effects/text_effect_base.hpp"

namespace game::TextEffect {

class TextBlendEffect : public TextEffectBase {
public:
    float _blend = 0;
    float _interval = 0;  // characters a blend takes; 0 or less: each switches at once
    AlignmentType _alignment = AlignmentType::MiddleCenter;
    AnimationCurve _animationCurve;  // optional: no keys means the blend is used as it is

    float Blend() const { return _blend; }
    void SetBlend(float v);
    float Interval() const { return _interval; }
    void SetInterval(float v);
    void update() override;
    static void registerType();

protected:
    // Where the sweep stands for a stream of `vertexCount` vertices.
    struct Sweep {
        float t = 0, position = 0, interval = 0, characters = 0;
    };
    Sweep sweep(std::size_t vertexCount) const;
    // How far character n is from `from` (0) to `to` (1).
    static float progress(const Sweep& s, float n);
    template <class T>
    static T blendValue(const Sweep& s, float n, const T& from, const T& to) {
        float f = progress(s, n);
        if (f >= 1) return to;
        if (f <= 0) return from;
        return from + (to - from) * f;
    }
    virtual void refreshEnds() = 0;

private:
    float _cacheBlend = 0, _cacheInterval = 0;
    AlignmentType _cacheAlignment = AlignmentType::MiddleCenter;
};

class TextBlendPosition : public TextBlendEffect {
public:
    eng::Vec2 _fromDistance{0, 0}, _toDistance{0, 0};
    eng::Vec2 FromDistance() const { return _fromDistance; }
    eng::Vec2 ToDistance() const { return _toDistance; }
    void SetFromDistance(eng::Vec2 v);
    void SetToDistance(eng::Vec2 v);
    void Modify(std::vector<UIVertex>& stream) override;
    static void registerType();

protected:
    void refreshEnds() override;

private:
    eng::Vec2 _cacheFromDistance{0, 0}, _cacheToDistance{0, 0};
};

class TextBlendRotation : public TextBlendEffect {
public:
    float _fromAngle = 0, _toAngle = 0;
    float FromAngle() const { return _fromAngle; }
    float ToAngle() const { return _toAngle; }
    void SetFromAngle(float v);
    void SetToAngle(float v);
    void Modify(std::vector<UIVertex>& stream) override;
    static void registerType();

protected:
    void refreshEnds() override;

private:
    float _cacheFromAngle = 0, _cacheToAngle = 0;
};

class TextBlendScale : public TextBlendEffect {
public:
    eng::Vec2 _fromScale{0, 0}, _toScale{0, 0};
    eng::Vec2 FromScale() const { return _fromScale; }
    eng::Vec2 ToScale() const { return _toScale; }
    void SetFromScale(eng::Vec2 v);
    void SetToScale(eng::Vec2 v);
    void Modify(std::vector<UIVertex>& stream) override;
    static void registerType();

protected:
    void refreshEnds() override;

private:
    eng::Vec2 _cacheFromScale{0, 0}, _cacheToScale{0, 0};
};

}  // namespace game::TextEffect
