#pragma once
// The renderer interface and its headless back end, and the frame system that drives one.
// Back ends: NullRenderer (headless: counts what it would draw) and GlRenderer (OpenGL ES 3 /
// desktop GL 3.3 core). Both draw a RenderFrame gathered from the scene the same way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/ui_overlay.hpp"

namespace eng {

// Edge smoothing. Auto draws plain edges on a software rasteriser (where even the FXAA post
// filter costs as much as the scene) and 4x multisampling on a GPU; FXAA is the cheap choice
// between the two.
enum class Antialiasing { Auto, None, Fxaa, Msaa };
const std::vector<std::string>& antialiasingNames();  // "auto", "none", "fxaa", "msaa"

struct RenderOptions {
    Antialiasing antialiasing = Antialiasing::Auto;
    bool shadows = true;
    int shadowMapSize = 0;  // texels a side, 0: chosen by renderer; the map covers about 80 m around the view
    // The 3D view's resolution as a share of the window's (the UI is always drawn at full size).
    // 0: chosen by renderer (on a software rasteriser, where every pixel is shaded on the CPU,
    // lower and steered by the frame time; 1 on a GPU). A number is kept as given, so tests and
    // screenshots stay the same run to run. Ignored with multisampling.
    float renderScale = 0;
};

// What a back end draws with, resolved from the options for a rasteriser of the given kind.
struct RenderChoices {
    Antialiasing antialiasing = Antialiasing::Msaa;  // never Auto
    float renderScale = 1;                           // 0.5 .. 1; 1 with multisampling; where dynamic, the start
    // Dynamic resolution (software rasteriser, scale left to the renderer): the scale moves
    // between minScale and maxScale to hold the frame time (ResolutionController).
    bool dynamicScale = false;
    float minScale = 1, maxScale = 1;
    int shadowMapSize = 1024;
};
// `cores`: the CPU cores the process may run on (a software rasteriser's speed follows them).
RenderChoices chooseRenderSettings(const RenderOptions& options, bool softwareRasteriser, int cores = 0);
// The CPU cores this process may run on (its affinity mask, as `taskset` sets it); at least 1.
int usableCpuCores();
// Threads for Mesa's software rasteriser on `cores` cores, 0 to keep its own choice (one per
// core). With few cores, half as many again: a pass ends when its last thread does, and with one
// thread a core the one sharing its core with the game's thread or the window server finishes
// late (measured on two cores: mean 16.6 -> 13.1 ms, 99th percentile 29 -> 16 ms).
int softwareRasterThreads(int cores);

struct RenderStats {
    std::int64_t frames = 0;          // frames drawn since the renderer was made
    int drawCalls = 0;                // in the last frame: one per mesh per camera, one per UI batch
    int cameras = 0;                  // camera views in the last frame
    int uiBatches = 0;                // UI batches in the last frame
    std::int64_t totalDrawCalls = 0;  // since the renderer was made
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual const char* backendName() const = 0;
    // The 3D view's share of the window's resolution the last frame was drawn at.
    virtual float renderScale() const { return 1.0f; }
    // Draws the frame (not yet shown: the platform presents it at the end of the frame).
    void render(const RenderFrame& frame);
    // Writes the last drawn frame as a PNG. False, with a log line, when there is none or the
    // back end cannot read pixels back (headless).
    virtual bool saveScreenshot(const std::string& path) = 0;
    // Draws `frame` into an offscreen target of its screen size (with a depth buffer) and reads
    // it back: RGBA, rows from the top. Leaves the screen's own frame alone. False, logged, when
    // the back end draws no pixels or the target cannot be made.
    virtual bool renderToImage(const RenderFrame& frame, std::vector<std::uint8_t>& rgba);
    // The largest width or height such a target may have (0: no pixels at all).
    virtual int maxTargetSize() const { return 0; }
    const RenderStats& stats() const { return stats_; }

protected:
    // Returns the number of draw calls made.
    virtual int draw(const RenderFrame& frame) = 0;

private:
    RenderStats stats_;
};

// Headless: draws nothing, counts what a window would draw.
class NullRenderer : public Renderer {
public:
    const char* backendName() const override { return "null"; }
    bool saveScreenshot(const std::string& path) override;

protected:
    int draw(const RenderFrame& frame) override;
};

// Fills the frame's UI draw list, given the screen size.
using UiSource = std::function<void(UiDrawList& out, ScreenSize screen)>;

// Gathers the scene and draws it in the engine's render phase of every frame. It joins the
// engine's systems when made and leaves them when destroyed.
class RenderSystem : public EngineSystem {
public:
    using SizeSource = std::function<ScreenSize()>;
    RenderSystem(Engine& engine, Renderer& renderer, SizeSource screenSize);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void render() override;
    bool draws() const override { return true; }
    // Replaces what fills the overlay; by default it is the UI module's canvases (UiOverlay).
    void setUiSource(UiSource source) { ui_ = std::move(source); }
    bool saveScreenshot(const std::string& path) { return renderer_.saveScreenshot(path); }
    // Renders `camera` alone (its viewport on a target of width x height, no UI overlay) and
    // reads the picture back, RGBA rows from the top. False, logged, when it cannot.
    bool captureCamera(const Camera& camera, int width, int height, std::vector<std::uint8_t>& rgba);
    // The render system drawing for `engine`, if there is one (none in headless runs).
    static RenderSystem* of(const Engine& engine);
    Renderer& renderer() { return renderer_; }
    // The frame drawn last (for tools and tests).
    const RenderFrame& lastFrame() const { return frame_; }

private:
    Engine& engine_;
    Renderer& renderer_;
    SizeSource size_;
    UiSource ui_;
    UiOverlay overlay_;
    RenderFrame frame_;
    RenderFrame capture_;
};

// Registers Camera, Light and MeshRenderer with their fields. Safe to call more than once.
void registerRenderTypes();

}  // namespace eng
