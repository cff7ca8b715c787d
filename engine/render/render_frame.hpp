#pragma once
// One frame's drawing, gathered from the scene once and handed to a renderer back end: the
// camera views in drawing order, every mesh to draw, the light and the UI on top. Gathering is
// shared by every back end, so the headless one counts exactly what the window would draw.
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mat4.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/ui_draw_list.hpp"

namespace eng {

class Engine;
class Camera;
class MeshRenderer;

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
};

struct DrawItem {
    const MeshRenderer* renderer = nullptr;
    std::shared_ptr<const Mesh> mesh;
    Mat4 model;
    float normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Color color;
    Vec3 worldCenter;  // of the mesh's bounds, for ordering see-through meshes
    bool transparent() const { return color.a < 1.0f; }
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
    UiDrawList ui;
    void clear();
};

// Fills `out` from the engine's loaded scenes: every active and enabled camera with a viewport
// of at least one pixel (by depth, ties in hierarchy order), every active, enabled and visible
// MeshRenderer with a mesh, and the first active light.
void gatherRenderFrame(const Engine& engine, ScreenSize screen, RenderFrame& out);

}  // namespace eng
