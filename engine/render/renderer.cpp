#include "engine/render/renderer.hpp"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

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

int usableCpuCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int softwareRasterThreads(int cores) { return cores >= 2 && cores <= 8 ? cores + cores / 2 : 0; }

RenderChoices chooseRenderSettings(const RenderOptions& o, bool software, int cores) {
    RenderChoices c;
    // On a software rasteriser every full-screen pass costs whole milliseconds (FXAA's nine
    // filtered reads a pixel about as much as shading the scene), so it draws plain edges there.
    c.antialiasing = o.antialiasing != Antialiasing::Auto ? o.antialiasing : software ? Antialiasing::None : Antialiasing::Msaa;
    // Nearly all of a software frame is the fragment shader (measured: four fifths of the CPU
    // time in llvmpipe's shader code), so its cost follows the pixels shaded: three quarters of
    // the resolution shades 56 % of them, a half 25 %. Left to the renderer, a software one
    // starts from what its cores can shade (measured at 1280x720: 0.75 holds 60 fps on many
    // cores, two need about 0.5) and then steers by the frame time; at most 0.75, so its targets
    // stay small. A GPU keeps the full resolution.
    const bool steer = software && o.renderScale <= 0 && c.antialiasing == Antialiasing::None;
    float scale = o.renderScale > 0 ? o.renderScale : !software ? 1.0f : cores >= 6 ? 0.75f : cores >= 4 ? 0.625f : 0.5f;
    c.renderScale = c.antialiasing == Antialiasing::Msaa ? 1.0f : std::clamp(scale, 0.5f, 1.0f);
    c.dynamicScale = steer;
    c.minScale = steer ? 0.5f : c.renderScale;
    c.maxScale = steer ? 0.75f : c.renderScale;
    // Softer sun shadows on a software rasteriser: a quarter of the texels to clear and fill.
    int size = o.shadowMapSize > 0 ? o.shadowMapSize : software ? 512 : 1024;
    c.shadowMapSize = std::clamp(size, 256, 4096);
    return c;
}

bool Renderer::renderToImage(const RenderFrame&, std::vector<std::uint8_t>&) {
    log::warn("Picture not rendered: the ", backendName(), " renderer draws no pixels");
    return false;
}

int NullRenderer::draw(const RenderFrame& frame) {
    std::size_t perView = frame.items.size() + (frame.particles.empty() ? 0 : 1);
    return static_cast<int>(frame.views.size() * perView + frame.ui.batches().size());
}

bool NullRenderer::saveScreenshot(const std::string& path) {
    log::warn("Screenshot '", path, "' not saved: the headless renderer draws no pixels");
    return false;
}

namespace {
// Which render system draws for which engine (scripts that render on request look it up).
std::vector<RenderSystem*>& liveSystems() {
    static std::vector<RenderSystem*> systems;
    return systems;
}
}  // namespace

RenderSystem::RenderSystem(Engine& engine, Renderer& renderer, SizeSource screenSize)
    : engine_(engine), renderer_(renderer), size_(std::move(screenSize)) {
    ui_ = [this](UiDrawList& out, ScreenSize) { overlay_.build(engine_, out); };
    engine_.addSystem(this);
    liveSystems().push_back(this);
}

RenderSystem::~RenderSystem() {
    engine_.removeSystem(this);
    auto& live = liveSystems();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

RenderSystem* RenderSystem::of(const Engine& engine) {
    for (RenderSystem* s : liveSystems())
        if (&s->engine_ == &engine) return s;
    return nullptr;
}

bool RenderSystem::captureCamera(const Camera& camera, int width, int height, std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0) {
        log::warn("Picture not rendered: its size ", width, "x", height, " is empty");
        return false;
    }
    gatherRenderFrame(engine_, {width, height}, capture_);
    std::erase_if(capture_.views, [&](const CameraView& v) { return v.camera != &camera; });
    if (capture_.views.empty()) {
        log::warn("Picture not rendered: the camera on '", camera.gameObject().name(), "' is not drawing");
        return false;
    }
    return renderer_.renderToImage(capture_, rgba);
}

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
