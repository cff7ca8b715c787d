#include "engine/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/render/png_writer.hpp"

namespace eng {

namespace {

// Shader bodies are shared by both dialects; only the first lines differ.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMat * aNormal;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    float len = length(vNormal);
    vec3 n = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = uColor.rgb * (uAmbient + uLightColor * diffuse);
    float f = 0.0;
    if (uFog.y > uFog.x) f = clamp((distance(vWorld, uCameraPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, f), uColor.a);
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform int uMode;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (uMode == 1) c.a *= texture(uAtlas, vUV).r;
    else if (uMode == 2) c *= texture(uAtlas, vUV);
    fragColor = c;
}
)";

constexpr std::int64_t kEvictAfterFrames = 300;

GLuint compile(GLenum type, const std::string& source, const char* what) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        log::error("Renderer: the ", what, " shader does not compile: ", info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const std::string& header, const char* vs, const char* fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, header + vs, what);
    GLuint f = v ? compile(GL_FRAGMENT_SHADER, header + fs, what) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(p, sizeof info, nullptr, info);
        log::error("Renderer: the ", what, " shaders do not link: ", info);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void setColor3(GLint loc, const Vec3& c) { glUniform3f(loc, c.x, c.y, c.z); }

}  // namespace

std::unique_ptr<GlRenderer> GlRenderer::create() {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->init()) return nullptr;
    return r;
}

bool GlRenderer::init() {
    gles_ = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    if (version < (gles_ ? 30 : 33)) {
        log::error("Renderer: OpenGL ", gles_ ? "ES " : "", version / 10, ".", version % 10,
                   " is too old (ES 3.0 or desktop 3.3 core needed)");
        return false;
    }
    const std::string header = gles_ ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    mesh_.id = link(header, kMeshVertex, kMeshFragment, "mesh");
    ui_.id = link(header, kUiVertex, kUiFragment, "UI");
    if (!mesh_.id || !ui_.id) return false;

    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    mesh_.model = loc(mesh_.id, "uModel");
    mesh_.viewProj = loc(mesh_.id, "uViewProj");
    mesh_.normalMat = loc(mesh_.id, "uNormalMat");
    mesh_.color = loc(mesh_.id, "uColor");
    mesh_.lightDir = loc(mesh_.id, "uLightDir");
    mesh_.lightColor = loc(mesh_.id, "uLightColor");
    mesh_.ambient = loc(mesh_.id, "uAmbient");
    mesh_.cameraPos = loc(mesh_.id, "uCameraPos");
    mesh_.fogColor = loc(mesh_.id, "uFogColor");
    mesh_.fog = loc(mesh_.id, "uFog");
    ui_.screen = loc(ui_.id, "uScreen");
    ui_.mode = loc(ui_.id, "uMode");
    ui_.atlas = loc(ui_.id, "uAtlas");

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples_ = std::min(4, std::max(0, static_cast<int>(maxSamples)));
    GLint maxRenderbuffer = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    maxTarget_ = std::min({static_cast<int>(maxRenderbuffer), static_cast<int>(maxViewport[0]), static_cast<int>(maxViewport[1])});
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        log::error("Renderer: OpenGL error 0x", std::hex, err, " while setting up");
        return false;
    }
    log::info("Renderer: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

GlRenderer::~GlRenderer() {
    releaseTargets();
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (mesh_.id) glDeleteProgram(mesh_.id);
    if (ui_.id) glDeleteProgram(ui_.id);
}

void GlRenderer::releaseTargets() {
    if (drawFbo_ && drawFbo_ != readFbo_) glDeleteFramebuffers(1, &drawFbo_);
    if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
    unsigned rbs[] = {msaaColor_, depth_, color_};
    for (unsigned rb : rbs)
        if (rb) glDeleteRenderbuffers(1, &rb);
    drawFbo_ = readFbo_ = msaaColor_ = depth_ = color_ = 0;
    targetW_ = targetH_ = 0;
}

bool GlRenderer::ensureTargets(int w, int h) {
    if (!offscreen_) return false;
    if (w == targetW_ && h == targetH_ && readFbo_) return true;
    releaseTargets();
    auto renderbuffer = [](GLenum format, int samples, int w, int h) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (samples > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        return rb;
    };
    for (int samples : {samples_, 0}) {
        color_ = renderbuffer(GL_RGBA8, 0, w, h);
        glGenFramebuffers(1, &readFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        depth_ = renderbuffer(GL_DEPTH24_STENCIL8, samples, w, h);
        if (samples > 0) {
            msaaColor_ = renderbuffer(GL_RGBA8, samples, w, h);
            glGenFramebuffers(1, &drawFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        } else {
            drawFbo_ = readFbo_;
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (samples > 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
            complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (complete) {
            if (samples != samples_) log::warn("Renderer: drawing without multisampling");
            samples_ = samples;
            targetW_ = w;
            targetH_ = h;
            return true;
        }
        releaseTargets();
        if (samples == 0) break;
    }
    log::warn("Renderer: no offscreen target; drawing straight to the window (screenshots only before the swap)");
    offscreen_ = false;
    return false;
}

void GlRenderer::upload(GpuMesh& g, const Mesh& mesh, unsigned usage, bool indices) {
    scratch_.clear();
    scratch_.reserve(mesh.positions.size() * 6);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3::up();
        scratch_.insert(scratch_.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(), usage);
    if (indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), usage);
        g.indexCount = static_cast<int>(mesh.indices.size());
        g.indexVersion = mesh.indexVersion;
    }
    glBindVertexArray(0);
    g.version = mesh.version;
}

GlRenderer::GpuMesh* GlRenderer::gpuMesh(const Mesh& mesh) {
    auto it = meshes_.find(mesh.id);
    if (it == meshes_.end()) {
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);
        upload(g, mesh, mesh.version ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW, true);
        it = meshes_.emplace(mesh.id, g).first;
    } else if (it->second.version != mesh.version || it->second.indexVersion != mesh.indexVersion) {
        // Rewritten in place: the same buffers.
        upload(it->second, mesh, GL_DYNAMIC_DRAW, it->second.indexVersion != mesh.indexVersion);
    }
    it->second.lastUsed = frameNo_;
    return &it->second;
}

GlRenderer::GpuTexture* GlRenderer::gpuTexture(const UiAtlas& atlas) {
    auto it = textures_.find(atlas.id);
    if (it == textures_.end()) {
        GpuTexture t;
        glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        bool grey = atlas.channels == 1;
        glTexImage2D(GL_TEXTURE_2D, 0, grey ? GL_R8 : GL_RGBA8, atlas.width, atlas.height, 0, grey ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, atlas.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        it = textures_.emplace(atlas.id, t).first;
    }
    it->second.lastUsed = frameNo_;
    return &it->second;
}

int GlRenderer::draw(const RenderFrame& frame) {
    const int w = frame.screen.width, h = frame.screen.height;
    if (w <= 0 || h <= 0) return 0;  // minimised
    ++frameNo_;
    bool offscreen = ensureTargets(w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? drawFbo_ : 0);
    int calls = drawInto(frame, w, h);

    if (offscreen) {
        if (drawFbo_ != readFbo_) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo_);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    frameW_ = w;
    frameH_ = h;
    hasFrame_ = true;
    evictUnused();
    if (GLenum err = glGetError(); err != GL_NO_ERROR) log::warn("Renderer: OpenGL error 0x", std::hex, err, " in a frame");
    return calls;
}

int GlRenderer::drawInto(const RenderFrame& frame, int w, int h) {
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int calls = 0;
    for (const CameraView& v : frame.views) calls += drawView(frame, v);
    return calls + drawUi(frame);
}

int GlRenderer::drawView(const RenderFrame& frame, const CameraView& v) {
    glViewport(v.x, v.y, v.width, v.height);
    glScissor(v.x, v.y, v.width, v.height);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // clockwise fronts, as the meshes are wound
    glDisable(GL_BLEND);

    glUseProgram(mesh_.id);
    Mat4 vp = v.projection * v.view;
    glUniformMatrix4fv(mesh_.viewProj, 1, GL_FALSE, vp.m);
    glUniform3f(mesh_.cameraPos, v.position.x, v.position.y, v.position.z);
    glUniform3f(mesh_.fogColor, v.fogColor.r, v.fogColor.g, v.fogColor.b);
    glUniform2f(mesh_.fog, v.fog ? v.fogStart : 0.0f, v.fog ? v.fogEnd : 0.0f);
    const LightState& l = frame.light;
    Vec3 dir = l.direction.normalized();
    glUniform3f(mesh_.lightDir, dir.x, dir.y, dir.z);
    setColor3(mesh_.lightColor, l.directional ? l.color : Vec3{});
    setColor3(mesh_.ambient, l.ambient);

    auto drawItem = [&](const DrawItem& item) {
        GpuMesh* g = gpuMesh(*item.mesh);
        glUniformMatrix4fv(mesh_.model, 1, GL_FALSE, item.model.m);
        glUniformMatrix3fv(mesh_.normalMat, 1, GL_FALSE, item.normalMatrix);
        glUniform4f(mesh_.color, item.color.r, item.color.g, item.color.b, clamp01(item.color.a));
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    };
    int calls = 0;
    order_.clear();
    for (std::size_t i = 0; i < frame.items.size(); ++i) {
        if (frame.items[i].transparent()) {
            order_.push_back(i);
            continue;
        }
        drawItem(frame.items[i]);
        ++calls;
    }
    if (!order_.empty()) {
        // See-through meshes last, farthest first, testing depth but not writing it.
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return distance(frame.items[a].worldCenter, v.position) > distance(frame.items[b].worldCenter, v.position);
        });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (std::size_t i : order_) {
            drawItem(frame.items[i]);
            ++calls;
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    return calls;
}

int GlRenderer::drawUi(const RenderFrame& frame) {
    const auto& batches = frame.ui.batches();
    if (batches.empty()) return 0;
    glViewport(0, 0, frame.screen.width, frame.screen.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    glUniform2f(ui_.screen, static_cast<float>(frame.screen.width), static_cast<float>(frame.screen.height));
    glUniform1i(ui_.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    int calls = 0;
    for (const UiBatch& b : batches) {
        if (b.vertices.empty()) continue;
        int mode = 0;
        if (b.atlas && b.atlas->valid()) {
            glBindTexture(GL_TEXTURE_2D, gpuTexture(*b.atlas)->tex);
            mode = b.atlas->channels == 1 ? 1 : 2;
        }
        glUniform1i(ui_.mode, mode);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertices.size() * sizeof(UiVertex)), b.vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.vertices.size()));
        ++calls;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return calls;
}

void GlRenderer::evictUnused() {
    // Meshes and atlases unused for a while (their objects gone) give their GPU memory back.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frameNo_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frameNo_ - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteTextures(1, &it->second.tex);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

bool GlRenderer::readBack(int width, int height, std::vector<std::uint8_t>& rgba) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        log::error("Renderer: reading the frame back failed (OpenGL error 0x", std::hex, err, ")");
        return false;
    }
    // GL rows run bottom to top; images top to bottom. Flipped in place: a large shot has no
    // room for a second copy. The window is opaque, and so is the image.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!hasFrame_) return false;
    width = frameW_;
    height = frameH_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_ && readFbo_ ? readFbo_ : 0);
    bool ok = readBack(width, height, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return ok;
}

bool GlRenderer::renderToImage(const RenderFrame& frame, std::vector<std::uint8_t>& rgba) {
    const int w = frame.screen.width, h = frame.screen.height;
    if (w <= 0 || h <= 0 || w > maxTarget_ || h > maxTarget_) {
        log::error("Renderer: no offscreen target of ", w, "x", h, " (at most ", maxTarget_, " a side)");
        return false;
    }
    GLuint fbo = 0, rbs[2] = {0, 0};
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(2, rbs);
    glBindRenderbuffer(GL_RENDERBUFFER, rbs[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, rbs[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbs[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rbs[1]);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        drawInto(frame, w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        ok = readBack(w, h, rgba);
    } else {
        log::error("Renderer: the offscreen target of ", w, "x", h, " is not complete (out of memory?)");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(2, rbs);
    return ok;
}

bool GlRenderer::saveScreenshot(const std::string& path) {
    if (!hasFrame_) {
        log::warn("Screenshot '", path, "' not saved: no frame has been drawn yet");
        return false;
    }
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) return false;
    if (!writePng(path, w, h, 4, px.data())) return false;
    log::info("Screenshot saved to '", path, "' (", w, "x", h, ")");
    return true;
}

}  // namespace eng
