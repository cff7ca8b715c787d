#pragma once
// A camera: a perspective view from its object's transform (looking along its forward, +z).
// Every active camera draws into its viewport, lowest depth first, each clearing its own area.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mat4.hpp"
#include "engine/render/render_frame.hpp"

namespace eng {

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor{0.53f, 0.72f, 0.9f, 1};
    float depth = 0;  // drawing order among cameras: lower first, so higher ones draw over them
    // Normalised screen area (x, y from the bottom left, width, height).
    Vec4 viewport{0, 0, 1, 1};
    // Linear fog by distance from the camera: none before fogStart, full at fogEnd.
    bool fog = true;
    Color fogColor{0.53f, 0.72f, 0.9f, 1};
    float fogStart = 150;
    float fogEnd = 900;
    // Behind everything: "color" (the clear colour), "day" or "night" (a sky from the clear colour
    // at the zenith to the fog colour at the horizon; the sun's disc, or stars and a moon).
    SkyMode sky = SkyMode::Color;

    // The first active camera tagged "MainCamera", else the first active camera, in hierarchy
    // order of the current engine; nullptr when there is none.
    static Camera* main();

    // Clip planes and angle made sane (near > 0, far > near, 1 < fov < 179) for drawing.
    float safeNear() const;
    float safeFar() const;
    float safeFieldOfView() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Pixel rectangle of the viewport on a screen of this size (x, y from the bottom left).
    void pixelViewport(int screenW, int screenH, int& x, int& y, int& w, int& h) const;
    // Screen pixel (x, y from the bottom left) and z = distance along the view axis; z < 0 means
    // behind the camera.
    Vec3 worldToScreenPoint(const Vec3& world, int screenW, int screenH) const;

    static void registerType();
};

}  // namespace eng
