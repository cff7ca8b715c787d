#include "engine/render/render_frame.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace eng {

void RenderFrame::clear() {
    views.clear();
    items.clear();
    light = LightState{};
    ui.clear();
}

void gatherRenderFrame(const Engine& engine, ScreenSize screen, RenderFrame& out) {
    out.clear();
    out.screen = screen;
    std::vector<const Camera*> cameras;
    const Light* light = nullptr;
    // One walk over the scenes for all three kinds (hierarchy order, active objects only).
    engine.forEachObject(
        [&](GameObject& o) {
            for (const auto& c : o.components()) {
                if (c->life().destroyed || !c->isActiveAndEnabled()) continue;
                if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
                    cameras.push_back(cam);
                } else if (auto* l = dynamic_cast<const Light*>(c.get())) {
                    if (!light) light = l;
                } else if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                    if (!r->visible) continue;
                    auto mesh = r->mesh();
                    if (!mesh || mesh->indices.empty()) continue;
                    DrawItem item;
                    item.renderer = r;
                    const Transform& t = o.transform();
                    Vec3 pos = t.position(), scl = t.lossyScale();
                    Quat rot = t.rotation();
                    item.model = Mat4::trs(pos, rot, scl);
                    normalMatrix(rot, scl, item.normalMatrix);
                    item.color = r->color;
                    item.worldCenter = item.model.transformPoint(mesh->boundsCenter);
                    item.mesh = std::move(mesh);
                    out.items.push_back(std::move(item));
                }
            }
        },
        false);

    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Camera* cam : cameras) {
        CameraView v;
        v.camera = cam;
        cam->pixelViewport(screen.width, screen.height, v.x, v.y, v.width, v.height);
        if (v.width <= 0 || v.height <= 0) continue;
        v.view = cam->viewMatrix();
        v.projection = cam->projectionMatrix(static_cast<float>(v.width) / static_cast<float>(v.height));
        v.position = cam->transform().position();
        v.clearColor = cam->clearColor;
        v.fog = cam->fog && cam->fogEnd > cam->fogStart;
        v.fogColor = cam->fogColor;
        v.fogStart = cam->fogStart;
        v.fogEnd = cam->fogEnd;
        out.views.push_back(v);
    }

    if (light) {
        out.light.directional = true;
        out.light.direction = light->direction();
        float k = std::max(0.0f, light->intensity);
        out.light.color = {light->color.r * k, light->color.g * k, light->color.b * k};
        out.light.ambient = {light->ambient.r, light->ambient.g, light->ambient.b};
    }
}

}  // namespace eng
