#pragma once
// The OpenGL back end. It uses only calls that OpenGL ES 3.0 has, so it runs on a GLES 3 context
// (shaders as GLSL ES 3.00) or a desktop 3.3 core one (the same shader bodies as GLSL 3.30).
// Each frame draws into an offscreen target (multisampled where the driver allows), which is
// then copied to the window; screenshots read that target, so they work at any time after a
// frame, before or after the swap.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.hpp"

namespace eng {

class GlRenderer : public Renderer {
public:
    // Needs a current GL context (see Platform::hasGraphics). nullptr, logged, when the context
    // is older than ES 3.0 / GL 3.3 or the shaders do not build.
    static std::unique_ptr<GlRenderer> create();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    const char* backendName() const override { return gles_ ? "gles3" : "gl33"; }
    bool gles() const { return gles_; }
    int samples() const { return samples_; }
    bool saveScreenshot(const std::string& path) override;
    bool renderToImage(const RenderFrame& frame, std::vector<std::uint8_t>& rgba) override;
    int maxTargetSize() const override { return maxTarget_; }
    // The last drawn frame, RGBA, rows from the top. False when nothing was drawn yet.
    bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height);

protected:
    int draw(const RenderFrame& frame) override;

private:
    GlRenderer() = default;
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        std::uint64_t version = 0, indexVersion = 0;
        std::int64_t lastUsed = 0;
    };
    struct GpuTexture {
        unsigned tex = 0;
        std::int64_t lastUsed = 0;
    };
    struct MeshProgram {
        unsigned id = 0;
        int model = -1, viewProj = -1, normalMat = -1, color = -1, lightDir = -1, lightColor = -1, ambient = -1,
            cameraPos = -1, fogColor = -1, fog = -1;
    };
    struct UiProgram {
        unsigned id = 0;
        int screen = -1, mode = -1, atlas = -1;
    };

    bool init();
    bool ensureTargets(int width, int height);
    void releaseTargets();
    GpuMesh* gpuMesh(const Mesh& mesh);
    void upload(GpuMesh& g, const Mesh& mesh, unsigned usage, bool indices);
    GpuTexture* gpuTexture(const UiAtlas& atlas);
    // Clears the bound framebuffer's w x h and draws the frame's views and UI into it.
    int drawInto(const RenderFrame& frame, int w, int h);
    int drawView(const RenderFrame& frame, const CameraView& view);
    // Reads the bound read framebuffer's w x h pixels into top-first opaque RGBA rows.
    bool readBack(int w, int h, std::vector<std::uint8_t>& rgba);
    int drawUi(const RenderFrame& frame);
    void evictUnused();

    bool gles_ = true;
    MeshProgram mesh_;
    UiProgram ui_;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    // Offscreen targets: drawFbo_ is drawn into; readFbo_ holds the finished (resolved) frame.
    unsigned drawFbo_ = 0, readFbo_ = 0, msaaColor_ = 0, depth_ = 0, color_ = 0;
    bool offscreen_ = true;
    int samples_ = 0;
    int maxTarget_ = 0;
    int targetW_ = 0, targetH_ = 0;
    int frameW_ = 0, frameH_ = 0;
    bool hasFrame_ = false;
    std::int64_t frameNo_ = 0;
    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<std::size_t> order_;
    std::vector<float> scratch_;
};

}  // namespace eng
