#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/car_body_mesh.hpp"
#include "engine/render/prop_mesh.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/point_light.hpp"

namespace eng {

void Renderer::render(const RenderFrame& frame) {
    int calls = draw(frame);
    ++stats_.frames;
    stats_.drawCalls = calls;
    stats_.cameras = static_cast<int>(frame.views.size());
    stats_.uiBatches = static_cast<int>(frame.ui.batches().size());
    stats_.totalDrawCalls += calls;
}

const std::vector<std::string>& antialiasingNames() {
    static const std::vector<std::string> names{"auto", "none", "fxaa", "msaa"};
    return names;
}

int NullRenderer::draw(const RenderFrame& frame) {
    std::size_t perView = frame.items.size() + (frame.particles.empty() ? 0 : 1);
    return static_cast<int>(frame.views.size() * perView + frame.ui.batches().size());
}

bool NullRenderer::saveScreenshot(const std::string& path) {
    log::warn("Screenshot '", path, "' not saved: the headless renderer draws no pixels");
    return false;
}

RenderSystem::RenderSystem(Engine& engine, Renderer& renderer, SizeSource screenSize)
    : engine_(engine), renderer_(renderer), size_(std::move(screenSize)) {
    ui_ = [this](UiDrawList& out, ScreenSize) { overlay_.build(engine_, out); };
    engine_.addSystem(this);
}

RenderSystem::~RenderSystem() { engine_.removeSystem(this); }

void RenderSystem::render() {
    ScreenSize screen = size_ ? size_() : ScreenSize{};
    gatherRenderFrame(engine_, screen, frame_);
    if (ui_) ui_(frame_.ui, screen);
    renderer_.render(frame_);
}

void registerRenderTypes() {
    Camera::registerType();
    Light::registerType();
    MeshRenderer::registerType();
    PointLight::registerType();
    ParticleBurst::registerType();
    CarBodyMesh::registerType();
    PropMesh::registerType();
}

}  // namespace eng
