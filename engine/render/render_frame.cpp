/*
 * Turns the scene into one flat RenderFrame. A single walk adds the mesh renderers' items at once
 * and sets aside cameras, lights and draw sources. Views are then built from the sorted cameras,
 * the first view decides whether it is night, and only with that answer can the draw sources and
 * point lights be handled. Particles and the directional light come last. The frame is cleared
 * first, so nothing gathered earlier carries over.
 */
#include "engine/render/render_frame.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/point_light.hpp"

namespace eng {

void RenderFrame::clear() {
    // The vectors keep their capacity, so reusing a frame saves allocations; screen is left as it
    // was.
    views.clear();
    items.clear();
    light = LightState{};
    pointLights.clear();
    particles.clear();
    time = 0;
    ui.clear();
}

DrawItem& RenderFrame::addMesh(std::shared_ptr<const Mesh> mesh, const Mat4& model, const Quat& rotation,
                               const Vec3& scale, const Color& color) {
    DrawItem& item = items.emplace_back();
    item.model = model;
    normalMatrix(rotation, scale, item.normalMatrix);
    item.color = color;
    item.scale = scale;
    // Reads the mesh, so it has to come before the move below, and the mesh must not be null.
    item.worldCenter = model.transformPoint(mesh->boundsCenter);
    item.mesh = std::move(mesh);
    return item;
}

void gatherRenderFrame(const Engine& engine, ScreenSize screen, RenderFrame& out) {
    out.clear();
    out.screen = screen;
    out.time = engine.time().time;
    std::vector<const Camera*> cameras;
    std::vector<const DrawSource*> sources;
    std::vector<const PointLight*> lamps;
    const Light* light = nullptr;
    // One walk over the scenes for every kind (hierarchy order, active objects only).
    engine.forEachObject(
        [&](GameObject& o) {
            for (const auto& c : o.components()) {
                if (c->life().destroyed || !c->isActiveAndEnabled()) continue;
                // The casts form a chain, so a component is handled as the first type it matches.
                if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                    if (!r->visible) continue;
                    auto mesh = r->mesh();
                    if (!mesh || mesh->indices.empty()) continue;
                    const Transform& t = o.transform();
                    Vec3 scl = t.lossyScale();
                    Quat rot = t.rotation();
                    DrawItem& item = out.addMesh(std::move(mesh), Mat4::trs(t.position(), rot, scl), rot, scl, r->color);
                    item.renderer = r;
                    item.material = r->material;
                } else if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
                    cameras.push_back(cam);
                } else if (auto* l = dynamic_cast<const Light*>(c.get())) {
                    if (!light) light = l;
                } else if (auto* p = dynamic_cast<const PointLight*>(c.get())) {
                    lamps.push_back(p);
                } else if (auto* s = dynamic_cast<const DrawSource*>(c.get())) {
                    sources.push_back(s);
                }
            }
        },
        false);

    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (const Camera* cam : cameras) {
        CameraView v;
        v.camera = cam;
        cam->pixelViewport(screen.width, screen.height, v.x, v.y, v.width, v.height);
        // Also keeps the aspect ratio below from dividing by zero.
        if (v.width <= 0 || v.height <= 0) continue;
        v.view = cam->viewMatrix();
        v.projection = cam->projectionMatrix(static_cast<float>(v.width) / static_cast<float>(v.height));
        v.position = cam->transform().position();
        v.forward = cam->transform().forward();
        v.fieldOfView = cam->safeFieldOfView();
        v.clearColor = cam->clearColor;
        // Fog needs a distance to build up over, so an empty or reversed range turns it off.
        v.fog = cam->fog && cam->fogEnd > cam->fogStart;
        v.fogColor = cam->fogColor;
        v.fogStart = cam->fogStart;
        v.fogEnd = cam->fogEnd;
        v.sky = cam->sky;
        out.views.push_back(v);
    }
    // The lowest-depth view decides for the whole frame; with no view it counts as day.
    const bool night = !out.views.empty() && out.views.front().sky == SkyMode::Night;

    for (const DrawSource* s : sources) s->collectDraws(out, night);
    for (const PointLight* p : lamps) {
        if (p->nightOnly && !night) continue;
        float k = std::max(0.0f, p->intensity);
        out.pointLights.push_back({p->transform().position(), {p->color.r * k, p->color.g * k, p->color.b * k},
                                   std::max(0.1f, p->range)});
    }
    // Up to the limit the lights keep the order they were added in.
    if (out.pointLights.size() > RenderFrame::kMaxPointLights) {
        Vec3 eye = out.views.empty() ? Vec3{} : out.views.front().position;
        std::stable_sort(out.pointLights.begin(), out.pointLights.end(), [&](const auto& a, const auto& b) {
            // Distance squared less range squared puts far-reaching lights ahead: 10 m away with
            // range 14 scores -96 and beats 5 m away with range 2, which scores 21.
            return (a.position - eye).sqrLength() - a.range * a.range < (b.position - eye).sqrLength() - b.range * b.range;
        });
        out.pointLights.resize(RenderFrame::kMaxPointLights);
    }
    // With no particle system the list stays empty.
    if (auto* ps = engine.findSystem<ParticleSystem>()) ps->collect(out.particles);

    // With no light the cleared state stands: nothing directional, ambient full white.
    if (light) {
        out.light.directional = true;
        out.light.direction = light->direction();
        float k = std::max(0.0f, light->intensity);
        out.light.color = {light->color.r * k, light->color.g * k, light->color.b * k};
        out.light.ambient = {light->ambient.r, light->ambient.g, light->ambient.b};
    }
}

}  // namespace eng
