/*
 * Works out what a camera sees and where on the screen it lands. The settings are public and may
 * hold any value, so projectionMatrix() reads them through the safe...() functions, which replace
 * bad ones without changing the fields. worldToScreenPoint() joins the viewport, view and
 * projection steps.
 */
#include "engine/render/camera.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng {

Camera* Camera::main() {
    Engine* e = Engine::currentPtr();
    if (!e) return nullptr;
    for (GameObject* o : e->findGameObjectsWithTag("MainCamera"))
        for (Camera* c : o->getComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    for (Camera* c : e->findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

float Camera::safeNear() const {
    return std::isfinite(nearClip) && nearClip > 1e-4f ? nearClip : 1e-4f;
}

// A far plane that is not clearly beyond the near one would make the depth range collapse, so it
// becomes 1000 times near: near 0.3 with far 0.2 gives 300.
float Camera::safeFar() const {
    float n = safeNear();
    return std::isfinite(farClip) && farClip > n * 1.001f ? farClip : n * 1000.0f;
}

float Camera::safeFieldOfView() const {
    return std::isfinite(fieldOfView) ? clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
}

Mat4 Camera::viewMatrix() const {
    return Mat4::view(transform().position(), transform().rotation());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    return Mat4::perspective(safeFieldOfView(), aspect, safeNear(), safeFar());
}

// Rounds both edges and subtracts, rather than rounding the width, so neighbouring viewports meet
// without a gap or overlap: on 101 pixels, two halves get 0..51 and 51..101.
void Camera::pixelViewport(int screenW, int screenH, int& x, int& y, int& w, int& h) const {
    auto norm = [](float v) { return std::isfinite(v) ? clamp01(v) : 0.0f; };
    float x0 = norm(viewport.x), y0 = norm(viewport.y);
    float x1 = norm(viewport.x + viewport.z), y1 = norm(viewport.y + viewport.w);
    x = static_cast<int>(std::lround(x0 * static_cast<float>(screenW)));
    y = static_cast<int>(std::lround(y0 * static_cast<float>(screenH)));
    w = static_cast<int>(std::lround(x1 * static_cast<float>(screenW))) - x;
    h = static_cast<int>(std::lround(y1 * static_cast<float>(screenH))) - y;
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, int screenW, int screenH) const {
    int vx, vy, vw, vh;
    pixelViewport(screenW, screenH, vx, vy, vw, vh);
    float aspect = vh > 0 ? static_cast<float>(vw) / static_cast<float>(vh) : 1.0f;
    Vec3 v = viewMatrix().transformPoint(world);
    Vec4 clip = projectionMatrix(aspect).transform({v.x, v.y, v.z, 1});
    // Keeps the division finite for a point level with the camera. Points behind it have a
    // negative w and come out mirrored, so callers must check z.
    float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    float nx = clip.x / w, ny = clip.y / w;
    return {static_cast<float>(vx) + (nx * 0.5f + 0.5f) * static_cast<float>(vw),
            static_cast<float>(vy) + (ny * 0.5f + 0.5f) * static_cast<float>(vh), v.z};
}

void Camera::registerType() {
    eng::registerType<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearColor", &Camera::clearColor)
        .field("depth", &Camera::depth)
        .field("viewport", &Camera::viewport)
        .field("fog", &Camera::fog)
        .field("fogColor", &Camera::fogColor)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd)
        .field("sky", &Camera::sky, {"color", "day", "night"});
}

}  // namespace eng
