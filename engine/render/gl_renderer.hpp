#pragma once
// The OpenGL back end. It uses only calls that OpenGL ES 3.0 has, so it runs on a GLES 3 context
// (shaders as GLSL ES 3.00) or a desktop 3.3 core one (the same shader bodies as GLSL 3.30).
//
// A frame: the sun's shadow map (one map fitted around what the first camera looks at), then per
// camera view the sky, the solid meshes, the see-through ones and the particles; then the edge
// smoothing (FXAA resolve pass or multisample resolve) into the finished target, the UI over it
// (so text is never blurred), and a copy to the window. Screenshots read the finished target, so
// they work at any time after a frame, before or after the swap. A scaled view without smoothing
// is stretched straight onto the window instead, and a screenshot composes it again.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <optional>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/render/resolution_controller.hpp"

namespace eng {

class GlRenderer : public Renderer {
public:
    // A UI vertex as drawn: the list's position and colour, the texel it samples in its run's texture.
    struct UiGpuVertex {
        float x, y, u, v, r, g, b, a;
    };
    // Needs a current GL context (see Platform::hasGraphics). nullptr, logged, when the context
    // is older than ES 3.0 / GL 3.3 or the shaders do not build.
    static std::unique_ptr<GlRenderer> create(const RenderOptions& options = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    const char* backendName() const override { return gles_ ? "gles3" : "gl33"; }
    bool gles() const { return gles_; }
    // Whether the context is a software rasteriser (llvmpipe, softpipe, swrast).
    bool software() const { return software_; }
    // The smoothing in use (never Auto) and its multisample count (0 without multisampling).
    Antialiasing antialiasing() const { return aa_; }
    int samples() const { return samples_; }
    // The 3D view's share of the window's resolution (1 with multisampling) and the shadow map's side.
    // With dynamic resolution, the scale the last frame was drawn at.
    float renderScale() const override { return scale_; }
    bool dynamicScale() const { return dynamic_.has_value(); }
    int shadowMapSize() const { return shadowTex_ ? shadowSize_ : 0; }
    bool saveScreenshot(const std::string& path) override;
    bool renderToImage(const RenderFrame& frame, std::vector<std::uint8_t>& rgba) override;
    int maxTargetSize() const override { return maxTarget_; }
    // UI atlases held as textures (each font holds one, two while a frame draws an older copy).
    std::size_t uiTextureCount() const { return textures_.size(); }
    // The last drawn frame, RGBA, rows from the top. False when nothing was drawn yet.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

protected:
    int draw(const RenderFrame& frame) override;

private:
    explicit GlRenderer(const RenderOptions& o) : options_(o) {}
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        std::uint64_t version = 0, indexVersion = 0;
        std::int64_t lastUsed = 0;
    };
    struct GpuTexture {
        unsigned tex = 0;
        std::int64_t lastUsed = 0;
        // The atlas's u range within the texture (its extra columns follow) and the texel
        // plain rectangles sample (white).
        float uScale = 1, whiteU = 0.5f, whiteV = 0.5f;
    };
    struct MeshProgram {
        unsigned id = 0;
        int model = -1, viewProj = -1, normalMat = -1, color = -1, lightDir = -1, lightColor = -1, skyAmbient = -1,
            groundAmbient = -1, cameraPos = -1, fogColor = -1, fog = -1, shadowMat = -1, shadowMap = -1, shadows = -1,
            uvMode = -1, uvScale = -1, boundsMin = -1, boundsSize = -1, tex = -1, shine = -1, pointCount = -1,
            pointPos = -1, pointColor = -1;
    };
    struct DepthProgram {
        unsigned id = 0;
        int mvp = -1;
    };
    struct SkyProgram {
        unsigned id = 0;
        int invViewProj = -1, cameraPos = -1, zenith = -1, horizon = -1, sunDir = -1, sunColor = -1, night = -1;
    };
    struct ParticleProgram {
        unsigned id = 0;
        int viewProj = -1, tint = -1;
    };
    struct PostProgram {
        unsigned id = 0;
        int scene = -1, texel = -1;
    };
    struct StretchProgram {
        unsigned id = 0;
        int scene = -1;
    };
    struct UiProgram {
        unsigned id = 0;
        int screen = -1, atlas = -1;
    };

    bool init();
    bool buildMeshProgram(MeshProgram& m, const std::string& header);
    void makeMaterialTextures();
    bool makeShadowMap();
    bool ensureTargets(int width, int height);
    void releaseTargets();
    GpuMesh* gpuMesh(const Mesh& mesh);
    void upload(GpuMesh& g, const Mesh& mesh, unsigned usage, bool indices);
    bool bgraRenderable();
    // Uploads w x h pixels (or none) into the bound texture, filtered and clamped: BGRA bytes
    // where bgra_, else RGBA.
    void uploadColorTexture(int w, int h, const std::uint8_t* rgba);
    GpuTexture* gpuTexture(const UiAtlas& atlas);
    void drawStretch(int w, int h);
    void drawShadows(const RenderFrame& frame);
    // The shadow map, then `fbo`'s w x h cleared and the frame's camera views drawn into it (no
    // UI: the screen frame smooths edges first). The screen and offscreen pictures share it.
    int drawInto(const RenderFrame& frame, unsigned fbo, int w, int h);
    int drawView(const RenderFrame& frame, const CameraView& view);
    // A view's rectangle in the target's pixels (the views are laid out in screen pixels).
    void viewRect(const CameraView& view, int& x, int& y, int& w, int& h) const;
    void drawSky(const RenderFrame& frame, const CameraView& view);
    int drawParticles(const RenderFrame& frame, const CameraView& view);
    void drawPost(int w, int h);
    // Reads the bound read framebuffer's w x h pixels into top-first opaque RGBA rows.
    bool readBack(int w, int h, std::vector<std::uint8_t>& rgba);
    int drawUi(const UiDrawList& ui, int screenW, int screenH);
    void evictUnused();

    RenderOptions options_;
    bool gles_ = true;
    bool bgra_ = false;  // colour textures are BGRA (see uploadColorTexture)
    bool software_ = false;
    Antialiasing aa_ = Antialiasing::None;
    MeshProgram mesh_, meshLit_;  // without and with point lights
    DepthProgram depth_;
    SkyProgram sky_;
    ParticleProgram particle_;
    PostProgram post_;
    StretchProgram stretch_;
    UiProgram ui_;
    unsigned whiteTex_ = 0;  // what plain rectangles of a run without an atlas sample
    unsigned uiVao_ = 0, uiVbo_ = 0, emptyVao_ = 0, particleVao_ = 0, particleVbo_ = 0;
    std::array<unsigned, 6> materialTex_{};
    std::array<bool, 6> materialRoad_{};
    std::array<float, 6> materialTile_{};
    // Shadow map: a depth texture compared in the shader.
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    bool shadowValid_ = false;
    float shadowMat_[16] = {};
    // Targets: sceneFbo_ is drawn into (multisampled, or a texture the FXAA pass reads, or the
    // finished target itself); readFbo_ holds the finished frame, UI included. Drawing at a
    // reduced scale without smoothing (direct_) there is no finished target: the scene is
    // stretched onto the window and the UI drawn there, saving a full-screen copy a frame
    // (on a software rasteriser a copy costs as much as a sixth of the frame); screenshots then
    // compose the same picture again from the scene target and the kept UI list.
    unsigned sceneFbo_ = 0, readFbo_ = 0, sceneColor_ = 0, sceneColorTex_ = 0, depthRb_ = 0, color_ = 0;
    bool direct_ = false;
    UiDrawList lastUi_;
    bool firstViewCleared_ = false;  // the frame's first view fills its target, cleared with it
    std::optional<ResolutionController> dynamic_;
    std::chrono::steady_clock::time_point lastDraw_{};
    bool offscreen_ = true;
    int samples_ = 0;
    int maxTarget_ = 0;
    int targetW_ = 0, targetH_ = 0;
    int sceneW_ = 0, sceneH_ = 0;  // the scene's target: the window's size times the render scale
    float scale_ = 1;
    float viewScaleX_ = 1, viewScaleY_ = 1;
    int frameW_ = 0, frameH_ = 0;
    bool hasFrame_ = false;
    std::int64_t frameNo_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::unordered_map<std::uint64_t, std::uint64_t> latestBySource_;  // atlas source -> newest atlas id
    std::vector<std::size_t> order_;
    std::vector<std::pair<float, std::size_t>> solid_;
    std::vector<unsigned char> scratch_;
    std::vector<float> particleVerts_;
    // The UI list as drawn: its vertices with their mode, and the runs drawn with one atlas each.
    struct UiRun {
        const UiAtlas* atlas = nullptr;
        std::size_t first = 0, count = 0;
    };
    std::vector<UiRun> uiRuns_;
    std::vector<UiGpuVertex> uiVerts_;
};

}  // namespace eng
