/*
 * Builds small scenes on an engine the kit owns, so a test can derive from it or keep one as a
 * local. Type registration runs in the constructor, before a helper can add a component. The
 * helpers create an object, place it and hand back a plain pointer to its new component, which the
 * test can tune further.
 */
#pragma once
// A small scene kit for the render tests: an engine with the render types registered and
// helpers that place cameras, lights and meshes.
#include <string>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"

namespace rendertest {

struct SceneKit {
    eng::Engine engine;
    SceneKit() {
        eng::registerCoreTypes();
        eng::registerRenderTypes();
    }
    eng::Camera* camera(const std::string& name, const eng::Vec3& pos, const eng::Vec3& lookAt,
                        eng::GameObject* parent = nullptr) {
        eng::GameObject* o = engine.createObject(name);
        // The parent is joined first, so the position and the aim are applied to an object already
        // in its hierarchy.
        if (parent) o->setParent(parent);
        o->transform().setPosition(pos);
        o->transform().lookAt(lookAt);
        return o->addComponent<eng::Camera>();
    }
    eng::MeshRenderer* mesh(const std::string& name, eng::PrimitiveShape shape, const eng::Vec3& pos,
                            const eng::Vec3& scale, const eng::Color& color) {
        eng::GameObject* o = engine.createObject(name);
        o->transform().setPosition(pos);
        o->transform().setLocalScale(scale);
        auto* r = o->addComponent<eng::MeshRenderer>();
        r->shape = shape;
        r->color = color;
        return r;
    }
    eng::Light* light(const eng::Vec3& eulerDeg) {
        eng::GameObject* o = engine.createObject("Sun");
        o->transform().setEulerAngles(eulerDeg);
        return o->addComponent<eng::Light>();
    }
};

}  // namespace rendertest
