#pragma once
// One frame's drawing, gathered from the scene once and handed to a renderer back end: the
// camera views in drawing order, every mesh to draw, the light and the UI on top. Gathering is
// shared by every back end, so the headless one counts exactly what the window would draw.
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mat4.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace eng {

class Engine;
class Camera;
class MeshRenderer;

// What a camera shows behind the meshes: its clear colour, or a sky made from its clear colour
// (zenith) and fog colour (horizon) with the sun's disc by day, stars and a moon by night.
enum class SkyMode { Color, Day, Night };

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct CameraView {
    const Camera* camera = nullptr;
    int x = 0, y = 0, width = 0, height = 0;  // pixels, bottom left origin
    Mat4 view;
    Mat4 projection;
    Vec3 position;
    Color clearColor;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 0;
    SkyMode sky = SkyMode::Color;
    Vec3 forward{0, 0, 1};
    float fieldOfView = 60;
};

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    std::shared_ptr<const Mesh> mesh;
    Mat4 model;
    float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Color color;
    Vec3 worldCenter;  // of the mesh's bounds, for ordering see-through meshes
    Material material = Material::None;
    Vec3 scale{1, 1, 1};  // the object's world scale: textures tile by metres
    bool castsShadow = true;
    float shine = 0;  // strength of the sun's highlight (paint, glass, gems)
    bool transparent() const { return color.a < 1.0f; }
};

struct PointLightState {
    Vec3 position;
    Vec3 color;  // colour x intensity
    float range = 10;
};

// One billboard particle, facing the camera.
struct ParticleState {
    Vec3 position;
    float size = 1;  // metres across
    Color color;
    bool additive = false;  // glows (sparks, flames) rather than covers (smoke)
};

struct LightState {
    bool directional = false;
    Vec3 direction{0, -1, 0};  // the way the light travels
    Vec3 color;                // colour x intensity
    Vec3 ambient{1, 1, 1};
};

struct RenderFrame {
    ScreenSize screen;
    std::vector<CameraView> views;  // lowest depth first
    std::vector<DrawItem> items;    // hierarchy order
    LightState light;
    std::vector<PointLightState> pointLights;  // nearest to the first view first, at most kMaxPointLights
    std::vector<ParticleState> particles;
    double time = 0;  // game seconds, for animated surfaces
    UiDrawList ui;
    void clear();
    // A mesh drawn for a component that is not a MeshRenderer (cars, props).
    DrawItem& addMesh(std::shared_ptr<const Mesh> mesh, const Mat4& model, const Quat& rotation, const Vec3& scale,
                      const Color& color);
    static constexpr std::size_t kMaxPointLights = 8;
};

// A component that draws meshes of its own (built in code) implements this; the frame gathering
// calls it for every active and enabled one. Lights it wants go to `out.pointLights` (night-only
// ones only when `night`).
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual void collectDraws(RenderFrame& out, bool night) const = 0;
};

// Fills `out` from the engine's loaded scenes: every active and enabled camera with a viewport
// of at least one pixel (by depth, ties in hierarchy order), every active, enabled and visible
// MeshRenderer with a mesh and every DrawSource, the first active light, the point lights, the
// engine's particles.
void gatherRenderFrame(const Engine& engine, ScreenSize screen, RenderFrame& out);

}  // namespace eng
