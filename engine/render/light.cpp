/*
 * Finds the light in use by a fresh scan on every call, turns its transform into a direction, and
 * registers its fields by name.
 */
#include "engine/render/light.hpp"

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng {

Light* Light::active() {
    Engine* e = Engine::currentPtr();
    if (!e) return nullptr;
    for (Light* l : e->findObjectsOfType<Light>())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

Vec3 Light::direction() const {
    Vec3 d = transform().forward().normalized();
    // A forward without length falls back to straight down, so callers still get a unit vector.
    return d.sqrLength() > 0 ? d : Vec3::down();
}

void Light::registerType() {
    eng::registerType<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient);
}

}  // namespace eng
