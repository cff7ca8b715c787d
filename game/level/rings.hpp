#pragma once
// Ring courses, shared by the ring-course controller and the stunt levels' own rings: copies of a
// ring template placed along a list of positions, each facing the next, named by their index on
// their first child (the ring pickups compare that name with the rings taken so far).
#include <vector>

#include "engine/core/api.hpp"

namespace game::rings {

// The colour of the ring to take next: (123, 255, 132).
inline constexpr eng::Color kNextRingTint{0.48235294f, 1.0f, 0.5176471f, 1.0f};

// One copy per position. With `childFacesBack` each ring's first child is turned to the world
// angles (0, 180, 0) right after placing (the stunt levels' rings). A missing template or fewer
// than two positions build nothing (logged).
std::vector<eng::Ref<eng::GameObject>> create(const eng::GameObject* ringTemplate, const std::vector<eng::Vec3>& positions,
                                              bool childFacesBack);
// Tints ring `index` and tags it "PickUp" (the guidance arrow follows it); past the end, nothing.
void markNext(const std::vector<eng::Ref<eng::GameObject>>& rings, int index);

}  // namespace game::rings
