#pragma once
// A directional light shining along its object's forward (+z), plus the scene's ambient light.
// The first active light in hierarchy order lights the scene; without one, meshes show their
// own colour unshaded (full ambient), so an unlit scene is still readable.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

class Light : public Component {
public:
    Color color = Color::white();
    float intensity = 1;
    Color ambient{0.35f, 0.37f, 0.42f, 1};

    // The light that lights the current engine's scene, or nullptr.
    static Light* active();
    Vec3 direction() const;  // unit vector the light travels along

    static void registerType();
};

}  // namespace eng
