/*
 * Finds the two keys around a time and blends between them with the cubic Hermite weights.
 */
#include "game/effects/animation_curve.hpp"

namespace game {

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const CurveKey& a = keys[i];
        const CurveKey& b = keys[i + 1];
        // Earlier segments are passed over, so below this line a.time < t <= b.time.
        if (t > b.time) continue;
        float span = b.time - a.time;
        if (span <= 0) return b.value;
        float s = (t - a.time) / span, s2 = s * s, s3 = s2 * s;
        float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
        // Tangents are slopes per unit of time, so span scales them to the 0 to 1 range of s. With
        // flat keys (0, 0) and (2, 10), t = 0.5 gives s = 0.25, h01 = 0.15625 and a result of
        // 1.5625.
        return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
    }
    return keys.back().value;
}

void AnimationCurve::registerRecords() {
    eng::registerRecord<CurveKey>("CurveKey")
        .field("time", &CurveKey::time)
        .field("value", &CurveKey::value)
        .field("inTangent", &CurveKey::inTangent)
        .field("outTangent", &CurveKey::outTangent);
    eng::registerRecord<AnimationCurve>("AnimationCurve").field("keys", &AnimationCurve::keys);
}

}  // namespace game
