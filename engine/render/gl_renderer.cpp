/*
 * Draws frames with OpenGL, on desktop GL or ES. A frame goes through a shadow pass, then each
 * view draws its solid meshes, sky, see-through meshes and particles into a scene target; that
 * picture is stretched, smoothed or resolved to the window's size, and the UI goes over it at full
 * resolution. GPU copies of meshes and UI atlases are made the first time something draws them,
 * found again by id and dropped after a spell without use. Calls need a current GL context, and
 * reading pixels or saving a screenshot needs a frame drawn before. The passes share GL state, so
 * each sets what it relies on and puts back what the next one expects.
 */
#include "engine/render/gl_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/png_writer.hpp"

namespace eng {

namespace {

// Shader bodies are shared by both dialects; only the first lines differ.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform mat3 uNormalMat;
uniform int uUvMode;      // 0 untextured, 1 projected on the object's axes, 2 road (across, along)
uniform vec3 uUvScale;    // world scale / tile size: object units to texture repeats
uniform vec3 uBoundsMin;
uniform vec3 uBoundsSize;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec3 vShadow;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMat * aNormal;
    vColor = aColor;
    vec3 p = aPos * uUvScale;
    vec3 an = abs(aNormal);
    if (uUvMode == 2) {
        vec3 rel = (aPos - uBoundsMin) / max(uBoundsSize, vec3(1e-5));
        bool alongZ = uBoundsSize.z * uUvScale.z >= uBoundsSize.x * uUvScale.x;
        vUv = alongZ ? vec2(rel.x, p.z) : vec2(rel.z, p.x);
    } else if (an.y >= an.x && an.y >= an.z) {
        vUv = p.xz;
    } else if (an.x >= an.z) {
        vUv = p.zy;
    } else {
        vUv = p.xy;
    }
    vShadow = (uShadowMat * world).xyz;
    gl_Position = uViewProj * world;
}
)";

// The vertex colour's alpha is a glow amount, not opacity: at 1 the surface keeps its albedo
// whatever the light, while opacity comes from uColor.a. The shadow bias grows as a face turns
// from the sun, 0.0004 when facing it and 0.002 when the cosine is 0.2, and points outside the map
// count as lit. A point light at half its range has att 0.5 and so a quarter of its strength.
// Equal fog distances turn the fog off.
const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vShadow;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uUvMode;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadowMap;
uniform int uShadows;
uniform float uShine;
uniform int uPointCount;
#if POINT_LIGHTS > 0
uniform vec4 uPointPos[POINT_LIGHTS];
uniform vec3 uPointColor[POINT_LIGHTS];
#endif
out vec4 fragColor;
void main() {
    float len = length(vNormal);
    vec3 n = len > 0.0 ? vNormal / len : vec3(0.0, 1.0, 0.0);
    vec3 albedo = uColor.rgb * vColor.rgb;
    if (uUvMode != 0) albedo *= texture(uTex, vUv).rgb;
    float sun = max(dot(n, -uLightDir), 0.0);
    if (uShadows == 1 && sun > 0.0) {
        vec3 s = vShadow * 0.5 + 0.5;
        if (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0)
            sun *= texture(uShadowMap, vec3(s.xy, s.z - 0.0004 - 0.002 * (1.0 - sun)));
    }
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uLightColor * sun;
#if POINT_LIGHTS > 0
    for (int i = 0; i < POINT_LIGHTS; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * (att * att * (0.35 + 0.65 * max(dot(n, d / max(dist, 1e-4)), 0.0)));
    }
#endif
    vec3 lit = albedo * light;
    vec3 toEye = uCameraPos - vWorld;
    float eyeDist = length(toEye);
    if (uShine > 0.0 && sun > 0.0) {
        vec3 h = normalize(-uLightDir + toEye / max(eyeDist, 1e-4));
        lit += uLightColor * (uShine * pow(max(dot(n, h), 0.0), 40.0) * sun);
    }
    lit = mix(lit, albedo, vColor.a);  // glowing parts ignore the light
    float f = 0.0;
    if (uFog.y > uFog.x) f = clamp((eyeDist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    fragColor = vec4(mix(lit, uFogColor, f), uColor.a);
}
)";

// Reads the position alone at location 0, the same place as in the mesh shader, so the shadow pass
// can draw with the vertex arrays gpuMesh sets up for the colour pass.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

// The colour goes nowhere, as makeShadowMap gives its framebuffer no colour buffer; what counts is
// the depth the rasteriser writes.
const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle covering the screen, made from the vertex number alone, on the far plane (so the
// sky, drawn after the solid meshes with the depth test, shades only where nothing stands).
const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Unprojects each pixel onto the far plane to get its view ray. The square root makes the sky
// leave the horizon colour fast: at a ray height of 0.25 it is already halfway to the zenith.
// Below the horizon the colour darkens to 0.7 of itself straight down. The sun's disc is full
// within about 1.6 degrees of its direction and fades out by 2.3. At night the rays fall into
// small cells, and those whose hash exceeds 0.992, under one in a hundred, hold a star.
const char* kSkyFragment = R"(
in vec2 vUv;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDir;     // towards the sun (or the moon)
uniform vec3 uSunColor;
uniform int uNight;
out vec4 fragColor;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
    vec4 far = uInvViewProj * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec3 ray = normalize(far.xyz / far.w - uCameraPos);
    float up = ray.y;
    vec3 col = mix(uHorizon, uZenith, sqrt(clamp(up, 0.0, 1.0)));
    if (up < 0.0) col = uHorizon * (1.0 + up * 0.3);
    float d = dot(ray, uSunDir);
    if (uNight == 0) {
        col += uSunColor * (pow(max(d, 0.0), 24.0) * 0.25 + pow(max(d, 0.0), 400.0) * 0.6);
        col = mix(col, vec3(1.0, 0.98, 0.9), smoothstep(0.9992, 0.9996, d));
    } else if (up > 0.0) {
        vec3 cell = floor(ray * 260.0);
        float h = hash(cell);
        vec3 local = fract(ray * 260.0) - 0.5;
        if (h > 0.992 && dot(local, local) < 0.09) col += vec3(0.6 + 2.0 * (h - 0.992) * 50.0) * smoothstep(0.0, 0.15, up);
        col = mix(col, vec3(0.85, 0.87, 0.8), smoothstep(0.99955, 0.9998, d));
        col += vec3(0.25, 0.3, 0.4) * pow(max(d, 0.0), 60.0) * 0.4;
    }
    fragColor = vec4(col, 1.0);
}
)";

// Positions arrive in world space, with the billboard corners worked out on the CPU by
// drawParticles, so no model matrix is needed. The tint scales the colour and leaves alpha alone.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uTint;  // covering particles take the scene's light; glowing ones do not
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = vec4(aColor.rgb * uTint, aColor.a);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Turns the square into a soft disc: the alpha falls with the square of the distance left to the
// rim, a quarter of it at half the radius, and is zero from the rim out to the corners.
const char* kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vUV * 2.0 - 1.0);
    float a = clamp(1.0 - d, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a * a);
}
)";

// FXAA after Timothy Lottes' fast variant: blends along the edge direction found from the luma
// of the four diagonal neighbours; flat areas leave early.
const char* kFxaaFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(uScene, vUv).rgb;
    float lNW = luma(texture(uScene, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
    float lNE = luma(texture(uScene, vUv + vec2(1.0, -1.0) * uTexel).rgb);
    float lSW = luma(texture(uScene, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
    float lSE = luma(texture(uScene, vUv + vec2(1.0, 1.0) * uTexel).rgb);
    float lM = luma(m);
    float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    if (lMax - lMin < max(0.05, lMax * 0.12)) { fragColor = vec4(m, 1.0); return; }
    vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
    float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
    float rcpMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpMin, vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float lB = luma(b);
    fragColor = vec4((lB < lMin || lB > lMax) ? a : b, 1.0);
}
)";

// The stretch of a scaled scene onto the window: a plain texture read. Kept this simple on
// purpose: llvmpipe draws such shaders on 8-bit BGRA targets with a fast fixed-point path, about
// three times cheaper than its general one.
const char* kStretchFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() { fragColor = texture(uScene, vUv); }
)";

// Takes positions in pixels with y upwards: (0, 0) lands at (-1, -1), the bottom left corner, and
// (uScreen.x, uScreen.y) at the top right.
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

// Colour times texel for everything: coverage atlases go up as white with the coverage as
// alpha, and plain rectangles sample a white texel, so one program without branches draws the
// whole list (which llvmpipe then blends on its fast path, as for the stretch).
const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = texture(uAtlas, vUV) * vColor; }
)";

// Compared with frameNo_, so it counts draw() calls and not time: about five seconds at 60 frames
// a second.
constexpr std::int64_t kEvictAfterFrames = 300;
// Twelve bytes of position, twelve of normal and four of colour. upload() writes this layout and
// gpuMesh() describes it to GL with the offsets 0, 12 and 24, so all three change together.
constexpr std::size_t kVertexStride = 28;  // position and normal as floats, colour as four bytes
// The map's sharpness follows from this and the shadow size: 80 m over 2048 texels would be about
// 3.9 cm a texel. A larger radius reaches further with coarser edges. drawShadows also derives
// from it how far ahead the map is centred and which meshes are too big to cast.
constexpr float kShadowRadius = 40;  // metres: half the side of the square the shadow map covers
constexpr float kShadowDepth = 150;  // metres in front of and behind the focus, along the light

// Returns 0 after logging the driver's message when the source is rejected, with the shader object
// already deleted. On success the caller owns the shader.
GLuint compile(GLenum type, const std::string& source, const char* what) {
    GLuint s = glCreateShader(type);
    const char* src = source.c_str();
    // With no length given GL reads up to the terminating zero, which c_str() provides.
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

// Puts the header before both sources, since GLSL wants #version ahead of everything but blanks
// and comments; defines such as POINT_LIGHTS travel the same way. Returns 0 on any failure with
// nothing left behind, so callers test the id and have nothing to clean up.
GLuint link(const std::string& header, const char* vs, const char* fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, header + vs, what);
    // The fragment shader is not tried when the vertex shader failed, so one broken header is
    // logged once and not twice.
    GLuint f = v ? compile(GL_FRAGMENT_SHADER, header + fs, what) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Shaders attached to a program are merely marked here; GL frees them when the program goes.
    // From now on the program id is the one thing to keep.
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

// The six planes of a view-projection (x, y, z, w: inside when dot(p, xyz) + w >= 0).
struct Frustum {
    // In the order left, right, bottom, top, near, far, with the normals pointing inwards.
    Vec4 planes[6];
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Each half of
    // that is one plane: x >= -w reads (row 3 + row 0) . p >= 0, and x <= w reads (row 3 - row 0)
    // . p >= 0.
    explicit Frustum(const Mat4& vp) {
        auto row = [&](int r) { return Vec4{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
        Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        auto add = [](Vec4 a, Vec4 b, float s) { return Vec4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w + b.w * s}; };
        planes[0] = add(r3, r0, 1);
        planes[1] = add(r3, r0, -1);
        planes[2] = add(r3, r1, 1);
        planes[3] = add(r3, r1, -1);
        planes[4] = add(r3, r2, 1);
        planes[5] = add(r3, r2, -1);
        for (Vec4& p : planes) {
            // Scaled to unit normals so that the plane equation gives a distance in world units,
            // which sees() can compare with a radius. A plane without a direction is left as it is
            // rather than divided by zero.
            float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
        }
    }
    // Rejects a sphere once it lies wholly behind one plane. A sphere just outside a corner of the
    // frustum can still pass, which costs a needless draw but does not lose a visible mesh.
    bool sees(const Vec3& c, float radius) const {
        for (const Vec4& p : planes)
            if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
        return true;
    }
};

// Takes the largest scale so the sphere still encloses a mesh stretched unevenly, and its absolute
// value so that mirrored objects work: a radius of 2 under a scale of (1, -3, 2) becomes 6.
float worldRadius(const DrawItem& item) {
    const Vec3& s = item.scale;
    return item.mesh->boundsRadius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

}  // namespace

// Gives null when init() fails, after init() has logged why. The half-built renderer is destroyed
// on the way out, so its destructor has to cope with ids that are still 0.
std::unique_ptr<GlRenderer> GlRenderer::create(const RenderOptions& options) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(options));
    if (!r->init()) return nullptr;
    return r;
}

// Builds all that does not depend on the window's size; the scene targets wait for ensureTargets.
// The order matters: the choice of settings needs to know whether GL is a software one, and the
// shadow map needs the size chosen there. Shaders that do not build or a GL error end the start,
// while a shadow map that cannot be made just leaves shadows off.
bool GlRenderer::init() {
    gles_ = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    // The version comes as ten times the major number plus the minor one, so 3.3 reads as 33.
    if (version < (gles_ ? 30 : 33)) {
        log::error("Renderer: OpenGL ", gles_ ? "ES " : "", version / 10, ".", version % 10,
                   " is too old (ES 3.0 or desktop 3.3 core needed)");
        return false;
    }
    // ES has no default float precision in fragment shaders, so the header sets one for all of
    // them; desktop GL needs just its version line.
    const std::string header = gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    // Two mesh programs: a software rasteriser runs even an empty light loop at full cost, so
    // scenes without point lights get the program that has none.
    bool meshes = buildMeshProgram(mesh_, header + "#define POINT_LIGHTS 0\n") &&
                  buildMeshProgram(meshLit_, header + "#define POINT_LIGHTS " + std::to_string(RenderFrame::kMaxPointLights) + "\n");
    depth_.id = link(header, kDepthVertex, kDepthFragment, "shadow");
    sky_.id = link(header, kFullscreenVertex, kSkyFragment, "sky");
    particle_.id = link(header, kParticleVertex, kParticleFragment, "particle");
    post_.id = link(header, kFullscreenVertex, kFxaaFragment, "FXAA");
    stretch_.id = link(header, kFullscreenVertex, kStretchFragment, "stretch");
    ui_.id = link(header, kUiVertex, kUiFragment, "UI");
    // Checked once all the links have been tried, so a single start can log several broken
    // programs instead of one at a time.
    if (!meshes || !depth_.id || !sky_.id || !particle_.id || !post_.id || !stretch_.id || !ui_.id) return false;

    // A uniform the linker dropped gets location -1, and GL ignores a write to that, so the
    // drawing code can set each uniform without asking whether it survived.
    auto loc = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    depth_.mvp = loc(depth_.id, "uMvp");
    sky_.invViewProj = loc(sky_.id, "uInvViewProj");
    sky_.cameraPos = loc(sky_.id, "uCameraPos");
    sky_.zenith = loc(sky_.id, "uZenith");
    sky_.horizon = loc(sky_.id, "uHorizon");
    sky_.sunDir = loc(sky_.id, "uSunDir");
    sky_.sunColor = loc(sky_.id, "uSunColor");
    sky_.night = loc(sky_.id, "uNight");
    particle_.viewProj = loc(particle_.id, "uViewProj");
    particle_.tint = loc(particle_.id, "uTint");
    post_.scene = loc(post_.id, "uScene");
    post_.texel = loc(post_.id, "uTexel");
    stretch_.scene = loc(stretch_.id, "uScene");
    ui_.screen = loc(ui_.id, "uScreen");
    ui_.atlas = loc(ui_.id, "uAtlas");

    // A vertex array remembers which buffer was bound when each attribute was described. drawUi
    // can therefore refill uiVbo_ each time and draw with this array without describing the layout
    // again.
    const auto uiStride = static_cast<GLsizei>(sizeof(GlRenderer::UiGpuVertex));
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(GlRenderer::UiGpuVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(GlRenderer::UiGpuVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(offsetof(GlRenderer::UiGpuVertex, r)));
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Three floats of position, two of texture coordinates and four of colour, hence the offsets 3
    // and 5 below. drawParticles appends its floats in this order and divides by 9 to count
    // vertices.
    const GLsizei pStride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, pStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, pStride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pStride, reinterpret_cast<void*>(5 * sizeof(float)));
    // Core profiles refuse to draw without a vertex array bound, even when the shader makes its
    // vertices from gl_VertexID as the full-screen triangle does. This one has no attributes.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);

    // The extension is asked for first, so the trial in bgraRenderable runs just where ES knows
    // the format. The answer fixes the byte order for the uploads in gpuTexture as well, so it has
    // to be settled before the first of them.
    bgra_ = !gles_ || (epoxy_has_gl_extension("GL_EXT_texture_format_BGRA8888") && bgraRenderable());

    std::string rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // One match anywhere in the driver's name is enough. The answer steers chooseRenderSettings,
    // together with the number of cores.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
        software_ = software_ || rendererName.find(soft) != std::string::npos;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int cores = usableCpuCores();
    const RenderChoices choice = chooseRenderSettings(options_, software_, cores);
    aa_ = choice.antialiasing;
    scale_ = choice.renderScale;
    // The last argument is the frame time to hold, in seconds; the steering starts from the scale
    // chosen and stays between the two limits.
    if (choice.dynamicScale) dynamic_.emplace(choice.minScale, choice.maxScale, choice.renderScale, 1.0f / 60.0f);
    shadowSize_ = choice.shadowMapSize;
    // At most four samples even where more are offered. A limit of 1 gives 1 here, which is no
    // smoothing, so the test below falls back to FXAA.
    samples_ = aa_ == Antialiasing::Msaa ? std::min(4, std::max(0, static_cast<int>(maxSamples))) : 0;
    if (aa_ == Antialiasing::Msaa && samples_ < 2) {
        log::warn("Renderer: no multisampling here; smoothing edges with FXAA instead");
        aa_ = Antialiasing::Fxaa;
        samples_ = 0;
    }
    // Multisampled scenes are drawn at full size: GL resolves them with a blit whose two
    // rectangles must have the same size, so neither a fixed nor a steered scale can apply.
    if (aa_ == Antialiasing::Msaa) {
        scale_ = 1;
        dynamic_.reset();
    }
    makeMaterialTextures();
    if (options_.shadows && !makeShadowMap()) log::warn("Renderer: no shadow map; drawing without shadows");
    // The largest side renderToImage may ask for: the picture has to fit both a renderbuffer and
    // the viewport, so the smallest of the three limits counts.
    GLint maxRenderbuffer = 0, maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    maxTarget_ = std::min({static_cast<int>(maxRenderbuffer), static_cast<int>(maxViewport[0]), static_cast<int>(maxViewport[1])});
    // GL keeps an error until it is asked for, so this one check covers the calls above, the
    // material textures and the shadow map included.
    if (GLenum err = glGetError(); err != GL_NO_ERROR) {
        log::error("Renderer: OpenGL error 0x", std::hex, err, " while setting up");
        return false;
    }
    log::info("Renderer: ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ", rendererName, " (",
              software_ ? "software" : "hardware", "), edges: ", antialiasingNames()[static_cast<std::size_t>(aa_)],
              samples_ ? " x" + std::to_string(samples_) : std::string(), ", 3D at ", static_cast<int>(std::lround(scale_ * 100)), " %",
              dynamic_ ? " (steered to hold 60 fps between " + std::to_string(std::lround(dynamic_->minScale() * 100)) + " and " +
                             std::to_string(std::lround(dynamic_->maxScale() * 100)) + " %; " + std::to_string(cores) + " cores)"
                       : std::string(),
              ", shadows ", shadowTex_ ? std::to_string(shadowSize_) : std::string("off"));
    return true;
}

// Looks the uniforms up per program, as the two variants may place them differently. In the one
// built without point lights uPointPos and uPointColor do not exist; their locations are -1, and
// drawView does not write them when there are no lights.
bool GlRenderer::buildMeshProgram(MeshProgram& m, const std::string& header) {
    m.id = link(header, kMeshVertex, kMeshFragment, "mesh");
    if (!m.id) return false;
    auto loc = [&](const char* n) { return glGetUniformLocation(m.id, n); };
    m.model = loc("uModel");
    m.viewProj = loc("uViewProj");
    m.normalMat = loc("uNormalMat");
    m.color = loc("uColor");
    m.lightDir = loc("uLightDir");
    m.lightColor = loc("uLightColor");
    m.skyAmbient = loc("uSkyAmbient");
    m.groundAmbient = loc("uGroundAmbient");
    m.cameraPos = loc("uCameraPos");
    m.fogColor = loc("uFogColor");
    m.fog = loc("uFog");
    m.shadowMat = loc("uShadowMat");
    m.shadowMap = loc("uShadowMap");
    m.shadows = loc("uShadows");
    m.uvMode = loc("uUvMode");
    m.uvScale = loc("uUvScale");
    m.boundsMin = loc("uBoundsMin");
    m.boundsSize = loc("uBoundsSize");
    m.tex = loc("uTex");
    m.shine = loc("uShine");
    m.pointCount = loc("uPointCount");
    m.pointPos = loc("uPointPos");
    m.pointColor = loc("uPointColor");
    // A sampler's unit is part of the program's state, so setting it once is enough. The material
    // and the shadow map need different units, as GL refuses a draw in which two kinds of sampler
    // share one; drawView binds the textures to match.
    glUseProgram(m.id);
    glUniform1i(m.tex, 0);
    glUniform1i(m.shadowMap, 1);
    glUseProgram(0);
    return true;
}

// Starts at 1 because material 0 is the untextured one: its slot in materialTex_ gets no texture,
// and drawView draws such items with uUvMode 0.
void GlRenderer::makeMaterialTextures() {
    for (int i = 1; i < kMaterialCount; ++i) {
        MaterialTexture t = paintMaterial(static_cast<Material>(i));
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.size, t.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // Nearest mip level, filtered within it: far ground stays calm at a fraction of the
        // trilinear cost on a software rasteriser.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // A road texture runs once across the strip, from 0 to 1, so clamping keeps one verge from
        // bleeding into the other under filtering. Along the road it repeats like the rest.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, t.road ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        auto k = static_cast<std::size_t>(i);
        materialTex_[k] = tex;
        materialRoad_[k] = t.road;
        // drawView divides an object's scale by this: with tiles of 4 m, an object scaled by 8
        // shows 2 repeats per object unit, so the pattern keeps its size in the world.
        materialTile_[k] = t.tileMetres;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// On failure both names are freed and set to 0. A non-zero shadowTex_ is how drawShadows knows
// that it has a map to draw into.
bool GlRenderer::makeShadowMap() {
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // 16 bits over the 300 m the map spans along the light are 5 mm steps: plenty, at half the memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    // Together with the comparison mode below, linear filtering blends the results of neighbouring
    // depth tests and not the depths themselves, which gives a shadow's edge a soft step about one
    // texel wide.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so drawing and reading colour are both switched off; some
    // desktop versions call the framebuffer incomplete otherwise.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!ok) {
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
        shadowFbo_ = shadowTex_ = 0;
    }
    return ok;
}

// The context has to be current still, as these are GL calls. The zero tests let it run after an
// init() that stopped halfway.
GlRenderer::~GlRenderer() {
    releaseTargets();
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t.tex);
    for (unsigned t : materialTex_)
        if (t) glDeleteTextures(1, &t);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    unsigned vaos[] = {uiVao_, emptyVao_, particleVao_};
    for (unsigned v : vaos)
        if (v) glDeleteVertexArrays(1, &v);
    unsigned vbos[] = {uiVbo_, particleVbo_};
    for (unsigned b : vbos)
        if (b) glDeleteBuffers(1, &b);
    if (whiteTex_) glDeleteTextures(1, &whiteTex_);
    unsigned progs[] = {mesh_.id, meshLit_.id, depth_.id, sky_.id, particle_.id, post_.id, stretch_.id, ui_.id};
    for (unsigned p : progs)
        if (p) glDeleteProgram(p);
}

// Also used in the middle of ensureTargets to drop a set that came out incomplete, so any mix of
// names and zeros is accepted. Without smoothing at full size sceneFbo_ and readFbo_ are one
// framebuffer, which the first test keeps from being deleted twice.
void GlRenderer::releaseTargets() {
    if (sceneFbo_ && sceneFbo_ != readFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (readFbo_) glDeleteFramebuffers(1, &readFbo_);
    unsigned rbs[] = {sceneColor_, depthRb_, color_};
    for (unsigned rb : rbs)
        if (rb) glDeleteRenderbuffers(1, &rb);
    if (sceneColorTex_) glDeleteTextures(1, &sceneColorTex_);
    // Zeroed so that a second call does nothing and the size test in ensureTargets fails, which
    // makes it build a new set.
    sceneFbo_ = readFbo_ = sceneColor_ = sceneColorTex_ = depthRb_ = color_ = 0;
    targetW_ = targetH_ = 0;
}

// True means the scene goes into sceneFbo_; false means straight to the window. FXAA gets a scene
// texture plus a finished target, multisampling a sampled buffer plus a finished target, and no
// smoothing at full size one target that serves as both. A scaled or steered scene without
// smoothing gets just the texture, which draw() stretches onto the window itself.
bool GlRenderer::ensureTargets(int w, int h) {
    if (!offscreen_) return false;
    // Sized for the scale the view is drawn at: a steered view remakes its target when the scale
    // moves (every tenth frame at most), so clears cover whole buffers (a software rasteriser
    // clears those per tile for almost nothing, a part of one by drawing a quad) and a small view
    // keeps no memory for a larger one.
    auto sized = [&](float scale, int side) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(side) * scale))); };
    // Compares rounded pixel sizes and not scales, so a scale that moves too little to change a
    // side keeps the targets. A 1280 x 720 window at 0.75 wants 960 x 540.
    const float wanted = aa_ == Antialiasing::Msaa ? 1.0f : scale_;
    if (w == targetW_ && h == targetH_ && sceneFbo_ && sceneW_ == sized(wanted, w) && sceneH_ == sized(wanted, h)) return true;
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
    // The finished target; then the one the scene is drawn into, as the smoothing and the render
    // scale need it. When a kind of target cannot be made, the plainer one is tried.
    for (Antialiasing mode : {aa_, Antialiasing::None}) {
        // Worked out again for each mode, because the fallback from multisampling has a single
        // sample and follows scale_.
        const int samples = mode == Antialiasing::Msaa ? samples_ : 0;
        const float scale = mode == Antialiasing::Msaa ? 1.0f : scale_;
        const int sw = sized(scale, w), sh = sized(scale, h);
        // A steered scene takes this way even while its scale happens to be 1, so the layout does
        // not switch back and forth as the scale moves.
        const bool direct = mode == Antialiasing::None && (sw != w || sh != h || dynamic_);
        bool complete = true;
        if (!direct) {
            color_ = renderbuffer(GL_RGBA8, 0, w, h);
            glGenFramebuffers(1, &readFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // Same size and sample count as the scene's colour buffer; GL calls a framebuffer with
        // mixed sample counts incomplete.
        depthRb_ = renderbuffer(GL_DEPTH24_STENCIL8, samples, sw, sh);
        if (mode == Antialiasing::None && !direct) {
            sceneFbo_ = readFbo_;
        } else {
            glGenFramebuffers(1, &sceneFbo_);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
            if (mode == Antialiasing::Msaa) {
                sceneColor_ = renderbuffer(GL_RGBA8, samples, sw, sh);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
            } else {
                // A texture the FXAA pass reads, or the scene at the render scale that is
                // stretched (drawn, filtered) onto the window.
                glGenTextures(1, &sceneColorTex_);
                glBindTexture(GL_TEXTURE_2D, sceneColorTex_);
                // No pixels are passed, so this just reserves the storage. Going through the same
                // function as the atlases gives the scene the byte order that samples fastest.
                uploadColorTexture(sw, sh, nullptr);
                glBindTexture(GL_TEXTURE_2D, 0);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTex_, 0);
            }
        }
        // Goes to whichever framebuffer is still bound, and that is sceneFbo_ in every branch: the
        // shared one bound while the finished target was made, or the one made just above.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (complete) {
            // The plainer mode is kept in aa_, so later frames start with it instead of failing on
            // the better one and warning each time.
            if (mode != aa_) {
                log::warn("Renderer: drawing without edge smoothing");
                aa_ = mode;
                samples_ = 0;
            }
            targetW_ = w;
            targetH_ = h;
            sceneW_ = sw;
            sceneH_ = sh;
            direct_ = direct;
            return true;
        }
        releaseTargets();
        // When aa_ is None already, the list holds it twice; this stops a second try at what has
        // just failed.
        if (mode == Antialiasing::None) break;
    }
    log::warn("Renderer: no offscreen target; drawing straight to the window (no depth test there, screenshots only "
              "before the swap)");
    // Stays false from here on, so the first line of this function returns at once in later
    // frames, and readPixels reads the window's own buffer.
    offscreen_ = false;
    return false;
}

// Packs the mesh's separate arrays into one interleaved buffer and sends it whole. Vertices
// without a normal point up, and those without a colour are white with alpha 0, which the mesh
// shader takes as no glow. With indices false the index buffer stays as it was, which suits a mesh
// whose points move but whose triangles do not.
void GlRenderer::upload(GpuMesh& g, const Mesh& mesh, unsigned usage, bool indices) {
    // Rewritten meshes (the ocean) come through here every frame: no zero fill, no libm rounding.
    scratch_.resize(mesh.positions.size() * kVertexStride);
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5, so 128. Negative
    // values and NaN both fail the comparison and become 0, so the conversion to a byte stays in
    // range.
    auto byte = [](float v) { return static_cast<unsigned char>(v > 0 ? std::min(v, 1.0f) * 255.0f + 0.5f : 0.0f); };
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3::up();
        float f[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        unsigned char* out = &scratch_[i * kVertexStride];
        // Copied as bytes, since scratch_ is a byte buffer and writing floats through a cast
        // pointer would break the aliasing rules.
        std::memcpy(out, f, sizeof f);
        Color c = i < mesh.colors.size() ? mesh.colors[i] : Color{1, 1, 1, 0};
        out[24] = byte(c.r), out[25] = byte(c.g), out[26] = byte(c.b), out[27] = byte(c.a);
    }
    // The index buffer's binding belongs to the vertex array, unlike that of the vertex buffer.
    // The array has to be bound before the index buffer is, and let go afterwards so that later
    // bindings do not end up in it.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size()), scratch_.data(), usage);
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

// Finds the mesh's GPU copy, makes it the first time and refreshes it when either version differs.
// The pointer leads into meshes_, from which evictUnused erases, so it is for use at once and not
// for keeping across frames. It also stamps the entry with the current frame, which is what keeps
// it alive.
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
        constexpr auto stride = static_cast<GLsizei>(kVertexStride);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(24));
        glBindVertexArray(0);
        // A version of 0 is taken as a mesh that has not been rewritten, and GL is told to expect
        // no changes. It is just a hint: a later rewrite still works and passes the dynamic one.
        upload(g, mesh, mesh.version ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW, true);
        // Stored after the upload, as that fills in the index count and the versions of the local
        // copy.
        it = meshes_.emplace(mesh.id, g).first;
    } else if (it->second.version != mesh.version || it->second.indexVersion != mesh.indexVersion) {
        // Rewritten in place: the same buffers.
        upload(it->second, mesh, GL_DYNAMIC_DRAW, it->second.indexVersion != mesh.indexVersion);
    }
    it->second.lastUsed = frameNo_;
    return &it->second;
}

namespace {
// Columns after an atlas's own: a copy of its last column (what clamping to the edge would have
// read) and three white ones, the middle of which plain rectangles sample.
constexpr int kAtlasExtraColumns = 4;
}  // namespace

// Tries the format on a texture of 4 x 4 and asks GL whether a framebuffer accepts it. It leaves
// the window's framebuffer bound and its own names deleted, whatever the answer.
bool GlRenderer::bgraRenderable() {
    // ES's BGRA textures need not be colour-renderable; the scene is drawn into one.
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, 4, 4, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    // The error is asked for first: it takes in a glTexImage2D that refused the format, and clears
    // that error so init()'s last check does not end the start over a trial that was allowed to
    // fail.
    const bool ok = glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    return ok;
}

// Works on whatever texture is bound to GL_TEXTURE_2D, so the caller binds first. The pixels must
// already be in the order bgra_ calls for; null reserves storage without filling it.
void GlRenderer::uploadColorTexture(int w, int h, const std::uint8_t* pixels) {
    // BGRA where it can be had (an unsized RGBA texture given BGRA bytes on desktop GL, the BGRA
    // extension on ES), which Mesa stores as BGRA8: the format its software rasteriser samples
    // and blends fastest.
    const GLenum internal = !bgra_ ? GL_RGBA8 : gles_ ? GL_BGRA_EXT : GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, bgra_ ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Finds an atlas's texture by id or builds it, widened by the extra columns. Pixels are sent once
// per id, so a changed atlas has to come with a new id to be seen. As in gpuMesh, the lookup marks
// the entry as used in this frame.
GlRenderer::GpuTexture* GlRenderer::gpuTexture(const UiAtlas& atlas) {
    auto it = textures_.find(atlas.id);
    if (it == textures_.end()) {
        GpuTexture t;
        // A font adds glyphs as texts need them, each time a new atlas: the older one's texture
        // is taken over unless this frame still draws it, so a font holds one or two textures
        // rather than one per glyph added in the last seconds.
        if (atlas.source) {
            auto& latest = latestBySource_[atlas.source];
            auto old = textures_.find(latest);
            // An entry used in this frame may still be waiting for its draw, as drawUi looks up
            // all its atlases before drawing; overwriting its texture would then put the new
            // glyphs under the old coordinates. Otherwise the GL name moves to the new entry and
            // the old one is erased without deleting the texture.
            if (old != textures_.end() && old->second.lastUsed < frameNo_) {
                t.tex = old->second.tex;
                textures_.erase(old);
            }
            latest = atlas.id;
        }
        const int w = atlas.width + kAtlasExtraColumns, h = atlas.height;
        const bool grey = atlas.channels == 1;
        // With BGRA red goes to byte 2 and blue to byte 0; with RGBA it is the other way round.
        // Green and alpha keep their places.
        const int r = bgra_ ? 2 : 0, b = 2 - r;  // where red and blue go
        // Filling with 255 does two jobs at once: the extra columns are white and opaque from the
        // start, and grey atlases need nothing but their alpha written.
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* src = atlas.pixels.data() + static_cast<std::size_t>(y) * atlas.width * atlas.channels;
            std::uint8_t* dst = px.data() + static_cast<std::size_t>(y) * w * 4;
            for (int x = 0; x < atlas.width; ++x, src += atlas.channels, dst += 4) {
                if (grey) {
                    dst[3] = src[0];  // white, the coverage as alpha
                } else {
                    dst[r] = src[0];
                    dst[1] = src[1];
                    dst[b] = src[2];
                    dst[3] = src[3];
                }
            }
            // The inner loop leaves dst just past the atlas's last column, so the four bytes
            // before it are the edge texel and the four from it are the first extra column.
            std::copy(dst - 4, dst, dst);  // the edge column again
        }
        if (!t.tex) glGenTextures(1, &t.tex);
        glBindTexture(GL_TEXTURE_2D, t.tex);
        uploadColorTexture(w, h, px.data());
        // For an atlas 256 wide the texture is 260, so its coordinates shrink by 256 / 260. Column
        // 256 is the edge copy and 257 to 259 are white; whiteU aims at 258.5, the centre of the
        // middle one, so linear filtering finds white on both sides.
        t.uScale = static_cast<float>(atlas.width) / static_cast<float>(w);
        t.whiteU = (static_cast<float>(atlas.width) + 2.5f) / static_cast<float>(w);
        t.whiteV = 0.5f / static_cast<float>(h);
        it = textures_.emplace(atlas.id, t).first;
    }
    it->second.lastUsed = frameNo_;
    return &it->second;
}

// Draws one frame to the window, leaving the buffer swap to the caller. The result counts each
// view's items, culled ones included, one for a view's particles and one per UI batch that has
// vertices, so it can differ from the number of GL draws.
int GlRenderer::draw(const RenderFrame& frame) {
    const int w = frame.screen.width, h = frame.screen.height;
    if (w <= 0 || h <= 0) return 0;  // minimised
    ++frameNo_;
    if (dynamic_) {
        // The whole frame's wall time, from one draw to the next: updates, drawing and the swap.
        const auto now = std::chrono::steady_clock::now();
        // The first frame has no earlier one to measure from, so it keeps the starting scale. The
        // new scale has to be known before ensureTargets, which sizes the scene by it.
        if (lastDraw_.time_since_epoch().count() != 0)
            scale_ = dynamic_->update(std::chrono::duration<float>(now - lastDraw_).count());
        lastDraw_ = now;
    }
    bool offscreen = ensureTargets(w, h);
    int calls = drawInto(frame, offscreen ? sceneFbo_ : 0, offscreen ? sceneW_ : w, offscreen ? sceneH_ : h);
    if (offscreen && direct_) {
        // Stretched (filtered) straight onto the window, the UI over it; nothing to copy after.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        drawStretch(w, h);
        calls += drawUi(frame.ui, w, h);
        // Kept because this path leaves no finished copy of the picture: readPixels has to draw
        // the UI again.
        lastUi_ = frame.ui;
    } else {
        // With one framebuffer serving as both, the scene is in the finished target already and
        // there is nothing to carry over.
        if (offscreen && sceneFbo_ != readFbo_) {
            if (aa_ == Antialiasing::Fxaa) {
                // Reads the scene at its own size and writes at the window's, so smoothing and
                // stretching are one pass.
                drawPost(w, h);
            } else {
                // The multisample resolve, or the scaled scene stretched (filtered) to the window's size.
                glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo_);
                glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                                  sceneW_ == w && sceneH_ == h ? GL_NEAREST : GL_LINEAR);
            }
        }
        // The UI comes after the smoothing and stretching, so its texts are neither blurred nor
        // drawn at the render scale.
        glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? readFbo_ : 0);
        calls += drawUi(frame.ui, w, h);

        // The finished picture goes to the window pixel for pixel, while readFbo_ keeps its own
        // copy, from which readPixels can read even after the swap.
        if (offscreen) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    // The size and flag that readPixels and saveScreenshot go by; a minimised window returns
    // before this, so the last real frame still counts.
    frameW_ = w;
    frameH_ = h;
    hasFrame_ = true;
    // After the drawing, when everything used in this frame carries its number and cannot be taken
    // for stale.
    evictUnused();
    if (GLenum err = glGetError(); err != GL_NO_ERROR) log::warn("Renderer: OpenGL error 0x", std::hex, err, " in a frame");
    return calls;
}

// Draws the 3D part into any framebuffer of any size: the scene target, the window, or the picture
// made by renderToImage. The view scales are set first because viewRect, used here and in
// drawView, depends on them: a target 960 wide for a screen of 1280 gives 0.75.
int GlRenderer::drawInto(const RenderFrame& frame, unsigned fbo, int w, int h) {
    // Views are laid out in screen pixels; a target at the render scale takes them scaled.
    viewScaleX_ = frame.screen.width > 0 ? static_cast<float>(w) / static_cast<float>(frame.screen.width) : 1.0f;
    viewScaleY_ = frame.screen.height > 0 ? static_cast<float>(h) / static_cast<float>(frame.screen.height) : 1.0f;
    drawShadows(frame);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor and both write masks, so they are opened first; a mask left shut
    // by an earlier pass would leave part of the old picture.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // One clear of the whole target. A first view filling it clears to its own colour here and
    // skips its scissored clear, which a software rasteriser would draw as a second full pass.
    firstViewCleared_ = false;
    Color clear{0, 0, 0, 1};
    if (!frame.views.empty()) {
        const CameraView& v = frame.views.front();
        int vx = 0, vy = 0, vw = 0, vh = 0;
        viewRect(v, vx, vy, vw, vh);
        // A view that hangs over the edges counts as filling the target too.
        if (vx <= 0 && vy <= 0 && vx + vw >= w && vy + vh >= h) {
            firstViewCleared_ = true;
            clear = v.clearColor;
        }
    }
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int calls = 0;
    for (const CameraView& v : frame.views) calls += drawView(frame, v);
    return calls;
}

// Draws the depth of the casting meshes as the light sees them and keeps the matrix in shadowMat_
// for drawView. shadowValid_ starts out false, so every early return means a frame without shadows
// rather than one with an older map. All views share the map that is placed around the first.
void GlRenderer::drawShadows(const RenderFrame& frame) {
    shadowValid_ = false;
    if (!shadowTex_ || !frame.light.directional || frame.views.empty()) return;
    const CameraView& main = frame.views.front();
    Vec3 dir = frame.light.direction.normalized();
    // Tells a unit vector, with a squared length of 1, from a direction that has no length and so
    // cannot be normalised.
    if (dir.sqrLength() < 0.5f) return;
    // One map around what the main camera looks at, moved in whole texels so edges stay still.
    Vec3 flat{main.forward.x, 0, main.forward.z};
    // A camera looking straight up or down has no heading on the ground; the map is then centred
    // on the camera itself.
    flat = flat.sqrLength() > 1e-4f ? flat.normalized() : Vec3{};
    // 24 m ahead of the camera, so more of the square lies in front of it than behind.
    Vec3 focus = main.position + flat * (kShadowRadius * 0.6f);
    // A light shining nearly straight down would be parallel to the usual up vector and leave the
    // rotation undefined, so another axis steps in.
    Quat rot = Quat::lookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::forward() : Vec3::up());
    // Seen from the origin, with the light's rotation alone. The camera's position enters through
    // f, where it can be snapped to the grid below.
    Mat4 lightView = Mat4::view({}, rot);
    Vec3 f = lightView.transformPoint(focus);
    // With 2048 texels a step is 80 / 2048 = 0.039 m, and an f.x of 10.05 snaps down to 257 steps,
    // 10.039. The grid then stays put in the world while the camera moves; without it the edges of
    // shadows would crawl.
    float texel = 2 * kShadowRadius / static_cast<float>(shadowSize_);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    Mat4 proj = Mat4::ortho(f.x - kShadowRadius, f.x + kShadowRadius, f.y - kShadowRadius, f.y + kShadowRadius,
                            f.z - kShadowDepth, f.z + kShadowDepth);
    Mat4 lightVp = proj * lightView;
    Frustum box(lightVp);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // thin planks and single-sided planes cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths a little away from the light, more on slanted faces, so that lit
    // surfaces do not shade themselves. It works together with the bias in the mesh shader, so
    // tune the two as a pair.
    glPolygonOffset(1.5f, 2.0f);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(depth_.id);
    for (const DrawItem& item : frame.items) {
        if (item.transparent() || !item.castsShadow) continue;
        // Tested against the light's box and not the camera's view, as something behind the camera
        // can still throw its shadow into the picture.
        if (!box.sees(item.worldCenter, worldRadius(item))) continue;
        // Things far bigger than the map (the ground) only receive.
        if (worldRadius(item) > 5 * kShadowRadius) continue;
        Mat4 mvp = lightVp * item.model;
        // The shadow pass comes first, so this is often where a new or rewritten mesh is sent to
        // the GPU; drawView then finds it up to date.
        GpuMesh* g = gpuMesh(*item.mesh);
        glUniformMatrix4fv(depth_.mvp, 1, GL_FALSE, mvp.m);
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
    // The colour mask and the offset would spoil the passes that follow, so both are put back
    // here.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // The matrix and the flag are set together, once the map is complete.
    std::memcpy(shadowMat_, lightVp.m, sizeof shadowMat_);
    shadowValid_ = true;
}

// Comes after the solid meshes. The triangle lies at depth 1, the value depth is cleared to, so
// GL_LEQUAL lets it through where nothing was drawn; GL_LESS would reject the whole sky. It leaves
// its own program bound and culling off, which drawView puts right.
void GlRenderer::drawSky(const RenderFrame& frame, const CameraView& v) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id);
    Mat4 inv = (v.projection * v.view).inverse();
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, inv.m);
    glUniform3f(sky_.cameraPos, v.position.x, v.position.y, v.position.z);
    // The view's clear colour serves as the zenith and its fog colour as the horizon, so distant
    // meshes faded into the fog meet the sky in the same colour.
    glUniform3f(sky_.zenith, v.clearColor.r, v.clearColor.g, v.clearColor.b);
    glUniform3f(sky_.horizon, v.fogColor.r, v.fogColor.g, v.fogColor.b);
    // The light's direction points away from the sun, so it is turned round. Without a directional
    // light a fixed direction stands in, which still gives the sky a sun or a moon.
    Vec3 toSun = frame.light.directional ? -frame.light.direction.normalized() : Vec3{0.3f, 0.8f, 0.5f}.normalized();
    glUniform3f(sky_.sunDir, toSun.x, toSun.y, toSun.z);
    Vec3 sc = frame.light.directional ? frame.light.color : Vec3{1, 1, 1};
    setColor3(sky_.sunColor, sc);
    glUniform1i(sky_.night, v.sky == SkyMode::Night ? 1 : 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

// Rounds the edges and takes the size from their difference, so neighbouring views share an edge
// whatever the scale. At 0.75, views over 0..101 and 101..202 meet at pixel 76 and end at 152,
// with no gap or overlap. The least size of 1 keeps a tiny view's rectangle from vanishing.
void GlRenderer::viewRect(const CameraView& v, int& x, int& y, int& w, int& h) const {
    auto px = [](int p, float s) { return static_cast<int>(std::lround(static_cast<float>(p) * s)); };
    x = px(v.x, viewScaleX_);
    y = px(v.y, viewScaleY_);
    w = std::max(1, px(v.x + v.width, viewScaleX_) - x);
    h = std::max(1, px(v.y + v.height, viewScaleY_) - y);
}

// Draws one camera's picture into the framebuffer drawInto has bound: solid meshes, then the sky
// where they left gaps, then see-through meshes, then particles. The last two blend over what is
// there and do not write depth, so they cannot come earlier.
int GlRenderer::drawView(const RenderFrame& frame, const CameraView& v) {
    int vx = 0, vy = 0, vw = 0, vh = 0;
    viewRect(v, vx, vy, vw, vh);
    glViewport(vx, vy, vw, vh);
    // Compared by address, so just the first view itself skips the clear. The scissor is needed
    // because glClear ignores the viewport and would wipe the views beside this one.
    if (!(firstViewCleared_ && &v == &frame.views.front())) {
        glScissor(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
        glDepthMask(GL_TRUE);
        // With a sky the colour clear is left out, as the sky fills every pixel that the solid
        // meshes leave.
        glClear((v.sky == SkyMode::Color ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // clockwise fronts, as the meshes are wound
    glDisable(GL_BLEND);

    const auto lights = static_cast<int>(std::min(frame.pointLights.size(), RenderFrame::kMaxPointLights));
    MeshProgram& m = lights > 0 ? meshLit_ : mesh_;
    glUseProgram(m.id);
    Mat4 vp = v.projection * v.view;
    Frustum frustum(vp);
    glUniformMatrix4fv(m.viewProj, 1, GL_FALSE, vp.m);
    glUniform3f(m.cameraPos, v.position.x, v.position.y, v.position.z);
    glUniform3f(m.fogColor, v.fogColor.r, v.fogColor.g, v.fogColor.b);
    // Two zeros switch the fog off in the shader, which wants the end to lie beyond the start.
    glUniform2f(m.fog, v.fog ? v.fogStart : 0.0f, v.fog ? v.fogEnd : 0.0f);
    const LightState& l = frame.light;
    Vec3 dir = l.direction.normalized();
    glUniform3f(m.lightDir, dir.x, dir.y, dir.z);
    setColor3(m.lightColor, l.directional ? l.color : Vec3{});
    // Hemisphere ambient: brighter from the sky, darker and warmer from the ground. Unlit
    // scenes keep their flat full colour.
    Vec3 a = l.ambient;
    setColor3(m.skyAmbient, a);
    setColor3(m.groundAmbient, l.directional ? Vec3{a.x * 0.55f, a.y * 0.5f, a.z * 0.45f} : a);
    glUniform1i(m.shadows, shadowValid_ ? 1 : 0);
    glUniformMatrix4fv(m.shadowMat, 1, GL_FALSE, shadowMat_);
    // The shadow map sits on unit 1, as buildMeshProgram told the sampler. Unit 0 is made active
    // again at once, since drawItem binds its materials to whichever unit is active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(m.pointCount, lights);
    if (lights > 0) {
        // Room for eight lights, so kMaxPointLights must not grow beyond that without these
        // arrays.
        float pos[4 * 8], col[3 * 8];
        for (int i = 0; i < lights; ++i) {
            const PointLightState& p = frame.pointLights[static_cast<std::size_t>(i)];
            float* q = pos + 4 * i;
            // The range travels as the fourth component, where the shader reads it as the distance
            // at which the light has faded to nothing.
            q[0] = p.position.x, q[1] = p.position.y, q[2] = p.position.z, q[3] = p.range;
            float* c = col + 3 * i;
            c[0] = p.color.x, c[1] = p.color.y, c[2] = p.color.z;
        }
        glUniform4fv(m.pointPos, lights, pos);
        glUniform3fv(m.pointColor, lights, col);
    }

    // Remembers the material last bound so that neighbours with the same one skip the call. It
    // holds across the whole view, since drawSky, which runs in between, binds no texture.
    int boundMaterial = -1;
    auto drawItem = [&](const DrawItem& item) {
        GpuMesh* g = gpuMesh(*item.mesh);
        glUniformMatrix4fv(m.model, 1, GL_FALSE, item.model.m);
        glUniformMatrix3fv(m.normalMat, 1, GL_FALSE, item.normalMatrix);
        glUniform4f(m.color, item.color.r, item.color.g, item.color.b, clamp01(item.color.a));
        glUniform1f(m.shine, item.shine);
        auto mat = static_cast<std::size_t>(item.material);
        int mode = 0;
        // A material outside the table or without a texture falls back to plain colour, mode 0,
        // and the scale and bounds are then left unset as the shader's result does not use them.
        if (mat > 0 && mat < materialTex_.size() && materialTex_[mat]) {
            mode = materialRoad_[mat] ? 2 : 1;
            if (boundMaterial != static_cast<int>(mat)) {
                glBindTexture(GL_TEXTURE_2D, materialTex_[mat]);
                boundMaterial = static_cast<int>(mat);
            }
            // Repeats per object unit along each axis. The shader multiplies object positions by
            // this, so the pattern keeps its size in the world when the object is stretched.
            Vec3 s = item.scale / materialTile_[mat];
            glUniform3f(m.uvScale, s.x, s.y, s.z);
            const Vec3& lo = item.mesh->boundsMin;
            Vec3 size = item.mesh->boundsMax - lo;
            glUniform3f(m.boundsMin, lo.x, lo.y, lo.z);
            glUniform3f(m.boundsSize, size.x, size.y, size.z);
        }
        glUniform1i(m.uvMode, mode);
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
    };
    int calls = static_cast<int>(frame.items.size());  // in view or not, as the headless renderer counts
    // Solid meshes nearest first, so hidden pixels fail the depth test before they are shaded;
    // the huge ones (the ground) last, as they are behind nearly everything.
    order_.clear();
    solid_.clear();
    for (std::size_t i = 0; i < frame.items.size(); ++i) {
        const DrawItem& item = frame.items[i];
        float radius = worldRadius(item);
        if (!frustum.sees(item.worldCenter, radius)) continue;
        if (item.transparent()) {
            order_.push_back(i);
            continue;
        }
        // Squared distances sort the same as real ones and save the root. The huge meshes get 1e12
        // on top, the square of 1000 km, which puts them behind anything nearer than that.
        float key = (item.worldCenter - v.position).sqrLength();
        if (radius > 100) key += 1e12f;
        solid_.emplace_back(key, i);
    }
    // Pairs compare by key and then by index, so meshes at equal distance keep the frame's order
    // and do not swap from one frame to the next.
    std::sort(solid_.begin(), solid_.end());
    bool groundOffset = false;
    for (const auto& [key, i] : solid_) {
        // The list is sorted, so from the first huge mesh on all the rest are huge as well and the
        // offset can stay on until the loop ends.
        if (key >= 1e12f && !groundOffset) {
            // The ground is pushed back a little in depth, so what lies flush on it (a pad whose
            // top is at ground level) wins the tie at any resolution instead of flickering.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.0f, 4.0f);
            groundOffset = true;
        }
        drawItem(frame.items[i]);
    }
    if (groundOffset) glDisable(GL_POLYGON_OFFSET_FILL);
    glUseProgram(m.id);
    if (v.sky != SkyMode::Color) {
        drawSky(frame, v);
        // drawSky has changed the program and switched culling off; the see-through meshes below
        // need both as they were.
        glUseProgram(m.id);
        glEnable(GL_CULL_FACE);
    }
    if (!order_.empty()) {
        // See-through meshes last, farthest first, testing depth but not writing it.
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            return distance(frame.items[a].worldCenter, v.position) > distance(frame.items[b].worldCenter, v.position);
        });
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that an opaque target stays opaque: 0.5 over 1 gives 0.5
        // + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (std::size_t i : order_) drawItem(frame.items[i]);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    calls += drawParticles(frame, v);
    return calls;
}

// Builds a camera-facing square for each particle on the CPU and draws them in at most two
// batches. The depth test is still on from drawView, so meshes hide the particles behind them,
// while the particles write no depth and do not cut into each other. The result is 1 whenever
// there are particles, whether one batch was drawn or two.
int GlRenderer::drawParticles(const RenderFrame& frame, const CameraView& v) {
    if (frame.particles.empty()) return 0;
    // Billboards: the camera's right and up axes are the view matrix's first two rows.
    Vec3 right{v.view.at(0, 0), v.view.at(0, 1), v.view.at(0, 2)};
    Vec3 up{v.view.at(1, 0), v.view.at(1, 1), v.view.at(1, 2)};
    glUseProgram(particle_.id);
    Mat4 vp = v.projection * v.view;
    glUniformMatrix4fv(particle_.viewProj, 1, GL_FALSE, vp.m);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Covering ones (smoke) first, then the glowing ones added on top.
    for (bool additive : {false, true}) {
        particleVerts_.clear();
        for (const ParticleState& p : frame.particles) {
            if (p.additive != additive) continue;
            Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const Vec3 corners[4] = {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles along the diagonal from corner 0 to corner 2: six vertices of nine
            // floats, so 54 floats a particle.
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const Vec3& c = corners[k];
                particleVerts_.insert(particleVerts_.end(),
                                      {c.x, c.y, c.z, uv[k][0], uv[k][1], p.color.r, p.color.g, p.color.b, p.color.a});
            }
        }
        if (particleVerts_.empty()) continue;
        if (additive) {
            // Adds the colour weighted by its alpha to what is there, so overlapping flames and
            // sparks look the same in any order.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            glUniform3f(particle_.tint, 1, 1, 1);
        } else {
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            const LightState& l = frame.light;
            // Roughly the light a mesh would get, capped at 1 so that smoke does not outshine its
            // own colour. An ambient of 0.3 with a sun of 0.8 gives 0.36 + 0.48 = 0.84. Scenes
            // without a directional light leave the colour alone.
            Vec3 k = l.directional ? l.ambient * 1.2f + l.color * 0.6f : Vec3{1, 1, 1};
            glUniform3f(particle_.tint, std::min(k.x, 1.0f), std::min(k.y, 1.0f), std::min(k.z, 1.0f));
        }
        // Replaces the buffer's whole contents, so the second batch can reuse the buffer while GL
        // may still be working on the first.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVerts_.size() * sizeof(float)), particleVerts_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts_.size() / 9));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    return 1;
}

// Fills the w x h viewport of whatever framebuffer is bound with the scene texture, filtered
// linearly. That lets draw() aim it at the window and readPixels at a picture of its own.
void GlRenderer::drawStretch(int w, int h) {
    // Into the bound framebuffer; the scene texture is drawn at the size it was made.
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(stretch_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColorTex_);
    glUniform1i(stretch_.scene, 0);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Runs the FXAA shader from the scene texture into readFbo_, which it leaves bound.
void GlRenderer::drawPost(int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(post_.id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneColorTex_);
    glUniform1i(post_.scene, 0);
    // A step is one texel of the scene and not of the window: edges in a scene 960 wide are found
    // 1 / 960 apart, even when the window has 1280 columns.
    glUniform2f(post_.texel, 1.0f / static_cast<float>(sceneW_), 1.0f / static_cast<float>(sceneH_));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Draws the list over the bound framebuffer in two walks: the first splits the batches into runs,
// the second writes the vertices with the coordinates of their run's atlas. For font A, a
// rectangle, A again, font B and a rectangle it makes two runs, of three batches and two, and
// returns 5, the number of batches with vertices.
int GlRenderer::drawUi(const UiDrawList& ui, int screenW, int screenH) {
    const auto& batches = ui.batches();
    if (batches.empty()) return 0;
    // One upload for the whole list, then one draw per run of batches that needs no other atlas:
    // plain rectangles join any run, so a HUD of panels and one font's texts is a single draw
    // (a software rasteriser pays a lot per draw). The order of the list is kept. The runs are
    // found first, as a rectangle samples the white texel of the atlas its run ends up with.
    uiRuns_.clear();
    uiVerts_.clear();
    int calls = 0;
    const UiAtlas* runAtlas = nullptr;
    for (const UiBatch& b : batches) {
        if (b.vertices.empty()) continue;
        ++calls;
        // An atlas that is not valid is treated like none, so its batch is drawn as plain colour.
        const UiAtlas* atlas = b.atlas && b.atlas->valid() ? b.atlas.get() : nullptr;
        // A new run starts just when two different atlases meet; batches without one fit in
        // anywhere.
        if (uiRuns_.empty() || (atlas && runAtlas && atlas != runAtlas)) {
            uiRuns_.push_back(UiRun{nullptr, uiRuns_.empty() ? 0 : uiRuns_.back().first + uiRuns_.back().count, 0});
            runAtlas = nullptr;
        }
        // A run that began with plain rectangles takes on the first atlas that comes along, and
        // the rectangles before it will sample that atlas's white texel too.
        if (atlas && !runAtlas) {
            runAtlas = atlas;
            uiRuns_.back().atlas = atlas;
        }
        uiRuns_.back().count += b.vertices.size();
    }
    if (uiRuns_.empty()) return 0;
    // Made once and kept, for runs in which no batch has an atlas. White is the same in either
    // byte order, so bgra_ does not matter here.
    if (!whiteTex_) {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex_);
        glBindTexture(GL_TEXTURE_2D, whiteTex_);
        uploadColorTexture(1, 1, white);
    }
    std::size_t run = 0, left = uiRuns_[0].count;
    GpuTexture plain{whiteTex_, 0, 1, 0.5f, 0.5f};
    // Looks the atlas up before its vertices are written, as they need its uScale and white texel.
    // The lookup also marks it as used in this frame, so a later atlas of the same font in this
    // list does not take over its texture before the draws below.
    GpuTexture* tex = uiRuns_[0].atlas ? gpuTexture(*uiRuns_[0].atlas) : &plain;
    for (const UiBatch& b : batches) {
        if (b.vertices.empty()) continue;
        // The count of vertices left tells when the next run begins. This holds because both walks
        // skip empty batches in the same way, which keeps the second from stepping past the last
        // run.
        if (left == 0) {
            ++run;
            left = uiRuns_[run].count;
            tex = uiRuns_[run].atlas ? gpuTexture(*uiRuns_[run].atlas) : &plain;
        }
        left -= b.vertices.size();
        const bool textured = b.atlas && b.atlas->valid();
        for (const UiVertex& v : b.vertices)
            uiVerts_.push_back(UiGpuVertex{v.position.x, v.position.y, textured ? v.uv.x * tex->uScale : tex->whiteU,
                                           textured ? v.uv.y : tex->whiteV, v.color.r, v.color.g, v.color.b, v.color.a});
    }
    // The last view or pass may have left another viewport, and the depth test would hide a UI
    // that is drawn at a fixed depth over the scene.
    glViewport(0, 0, screenW, screenH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    glUniform2f(ui_.screen, static_cast<float>(screenW), static_cast<float>(screenH));
    glUniform1i(ui_.atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts_.size() * sizeof(GlRenderer::UiGpuVertex)), uiVerts_.data(),
                 GL_STREAM_DRAW);
    for (const UiRun& r : uiRuns_) {
        // Finds the entries made in the walk above, so nothing is uploaded here.
        glBindTexture(GL_TEXTURE_2D, r.atlas ? gpuTexture(*r.atlas)->tex : whiteTex_);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return calls;
}

void GlRenderer::evictUnused() {
    // Meshes and atlases unused for a while (their objects gone) give their GPU memory back.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // An entry last used in frame 100 goes in frame 401. Erasing it is enough, because gpuMesh
        // and gpuTexture build a new copy if the object turns up again.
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
    // Runs after the textures, so a font whose newest atlas has just gone loses its entry too, and
    // the table does not keep one for each font ever shown.
    for (auto it = latestBySource_.begin(); it != latestBySource_.end();)
        it = textures_.count(it->second) ? std::next(it) : latestBySource_.erase(it);
}

namespace {

// A colour target (with depth and stencil if asked) made for one picture and freed with it;
// the window's framebuffer is bound again when it goes.
class PictureTarget {
public:
    // Leaves its framebuffer bound. Storage can fail for a large picture, so complete() has to be
    // asked before anything is drawn into it.
    PictureTarget(int w, int h, bool depth) {
        glGenFramebuffers(1, &fbo_);
        // Without depth just one name is made and the second stays 0.
        glGenRenderbuffers(depth ? 2 : 1, rbs_);
        glBindRenderbuffer(GL_RENDERBUFFER, rbs_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        if (depth) {
            glBindRenderbuffer(GL_RENDERBUFFER, rbs_[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbs_[0]);
        if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rbs_[1]);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~PictureTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(2, rbs_);  // a name left 0 is passed over
    }
    // The object owns its GL names; a copy would delete them a second time.
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

    GLuint fbo() const { return fbo_; }
    bool complete() const { return complete_; }

private:
    GLuint fbo_ = 0;
    GLuint rbs_[2] = {0, 0};
    bool complete_ = false;
};

}  // namespace

// Reads whatever is bound for reading, so each caller binds its source first. Rows are swapped in
// pairs from the outside in: with a height of 5, rows 0 and 4 and then 1 and 3 change places, and
// the middle one stays.
bool GlRenderer::readBack(int width, int height, std::vector<std::uint8_t>& rgba) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    // Rows are packed without padding, as the row length worked out above assumes.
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

// Gives the last frame drawn as RGBA rows from the top down, and false when there is none yet.
// Where it reads depends on the layout ensureTargets chose: readFbo_ when there is a finished
// target, a picture drawn again when the scene goes straight to the window, or the window's buffer
// when there are no targets at all.
bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!hasFrame_) return false;
    width = frameW_;
    height = frameH_;
    if (offscreen_ && direct_) {
        // The window's buffer is gone after the swap: the same picture again, from the scene
        // target (untouched since) and the UI list kept, into a target made for it.
        PictureTarget target(width, height, false);
        if (!target.complete()) {
            log::error("Renderer: no target of ", width, "x", height, " to read the frame into (out of memory?)");
            return false;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo());
        drawStretch(width, height);
        drawUi(lastUi_, width, height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo());
        return readBack(width, height, rgba);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreen_ && readFbo_ ? readFbo_ : 0);
    bool ok = readBack(width, height, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return ok;
}

// Draws a frame into a picture of the frame's own size, apart from the window: no render scale, no
// multisampling and no FXAA. It shares the mesh and texture caches with draw() but leaves frameNo_
// and the last frame's size alone, so readPixels still gives the window's picture. The view scales
// and shadow matrix it changes are set afresh by the next drawInto.
bool GlRenderer::renderToImage(const RenderFrame& frame, std::vector<std::uint8_t>& rgba) {
    const int w = frame.screen.width, h = frame.screen.height;
    // Checked before anything is made, so a size that GL cannot hold is refused with a clear
    // message.
    if (w <= 0 || h <= 0 || w > maxTarget_ || h > maxTarget_) {
        log::error("Renderer: no offscreen target of ", w, "x", h, " (at most ", maxTarget_, " a side)");
        return false;
    }
    PictureTarget target(w, h, true);
    if (!target.complete()) {
        log::error("Renderer: the offscreen target of ", w, "x", h, " is not complete (out of memory?)");
        return false;
    }
    drawInto(frame, target.fbo(), w, h);
    // Bound again so that the UI goes to the picture whatever the 3D passes left bound, a shadow
    // pass with no views after it included.
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo());
    drawUi(frame.ui, w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo());
    // The pixels are in rgba before the target is destroyed at the end of the scope, which also
    // binds the window's framebuffer again.
    return readBack(w, h, rgba);
}

// Reads the last frame back and writes it as a PNG with four channels. False covers a frame not
// drawn yet, a failed read and a failed write, and the success line is logged just when the file
// has been written.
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
