#pragma once
// A curve of keys (time, value, tangents) evaluated with cubic Hermite segments, held flat
// before the first key and after the last. Tangents of 0 give an ease in and out between keys.
#include <vector>

#include "engine/core/registry.hpp"

namespace game {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

struct AnimationCurve {
    std::vector<CurveKey> keys;  // in time order
    bool empty() const { return keys.empty(); }
    float Evaluate(float t) const;
    static void registerRecords();
};

}  // namespace game
ENG_RECORD(game::CurveKey);
ENG_RECORD(game::AnimationCurve);
