/*
 * Registers the light's four fields by name; their values are read each time a frame is gathered.
 */
#include "engine/render/point_light.hpp"

#include "engine/core/registry.hpp"

namespace eng {

void PointLight::registerType() {
    eng::registerType<PointLight>("PointLight")
        .field("color", &PointLight::color)
        .field("intensity", &PointLight::intensity)
        .field("range", &PointLight::range)
        .field("nightOnly", &PointLight::nightOnly);
}

}  // namespace eng
