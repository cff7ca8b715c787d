/*
 * Builds each prop from simple shapes and adds it to the frame. collectDraws() asks meshFor() for
 * a mesh, which picks the builder function for the kind and keeps the result in a cache shared by
 * all props, so the paint is baked into the mesh. Rotation stays out of the mesh: lateUpdate()
 * advances angle_ and collectDraws() applies it to the draw's matrix. A new kind needs an enum
 * value, a name at the same position and a case in the switch.
 */
#include "engine/render/prop_mesh.hpp"

#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/mesh_builder.hpp"
#include "engine/render/particles.hpp"

namespace eng {

namespace {

const Color kDark{0.12f, 0.12f, 0.13f, 1};
const Color kSteel{0.55f, 0.57f, 0.6f, 1};
const Color kGlass{0.16f, 0.22f, 0.3f, 1};
const Color kLamp{1.0f, 0.88f, 0.6f, 1};

// Factors above 1 brighten instead, as the tree's top does with 1.1; alpha always becomes 1.
Color darker(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

void container(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    // The body is 0.96 wide so that the ribs, 1.0 wide, stand 0.02 proud on each side while
    // staying inside the unit box.
    b.box({0, 0, 0}, {0.96f, 0.96f, 1.0f});
    b.setColor(darker(p, 0.75f));  // corrugation ribs along the sides
    for (int i = 0; i < 9; ++i) {
        float z = -0.44f + 0.11f * static_cast<float>(i);
        b.box({0, 0, z}, {1.0f, 0.9f, 0.03f});
    }
    b.setColor(kDark);  // corner posts
    for (float x : {-0.49f, 0.49f})
        for (float z : {-0.49f, 0.49f}) b.box({x, 0, z}, {0.04f, 1.0f, 0.04f});
}

void signboard(MeshBuilder& b, const Color& p) {
    b.setColor(kSteel);
    for (float x : {-0.35f, 0.35f}) b.box({x, -0.2f, 0}, {0.05f, 0.6f, 0.1f});
    b.setColor(kDark);
    b.box({0, 0.25f, 0}, {1.0f, 0.5f, 0.14f});
    b.setColor(p, 0.35f);  // the face: lit a little so it reads from afar
    // Deeper than the 0.14 frame, so the face shows 0.01 in front and behind instead of sharing a
    // plane with it.
    b.box({0, 0.25f, 0}, {0.92f, 0.42f, 0.16f});
}

void roadlight(MeshBuilder& b, bool night) {
    b.setColor(kSteel);
    b.cylinderY({0, 4, 0}, 0.09f, 8, 8);
    b.box({0, 7.95f, 0.7f}, {0.12f, 0.1f, 1.5f});
    b.setColor(kDark);
    b.box({0, 7.85f, 1.35f}, {0.4f, 0.12f, 0.6f});
    b.setColor(kLamp, night ? 1.0f : 0.2f);
    b.box({0, 7.78f, 1.35f}, {0.32f, 0.04f, 0.5f});
    b.setColor(kDark);
    b.box({0, 0.2f, 0}, {0.35f, 0.4f, 0.35f});
}

void helicopterBody(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, 1.5f, 1.0f}, {2.2f, 2.0f, 4.5f}, 0.35f, 0.9f, 0.6f);
    b.taperedBox({0, 1.9f, -3.2f}, {0.5f, 0.6f, 4.5f}, 0.1f, 0.0f, 0.0f);  // tail boom
    b.box({0, 2.7f, -5.3f}, {0.12f, 1.4f, 0.8f});                          // fin
    b.setColor(kGlass);
    b.taperedBox({0, 1.7f, 2.7f}, {1.8f, 1.3f, 1.2f}, 0.25f, 0.7f, 0.0f);
    b.setColor(kDark);
    for (float x : {-0.9f, 0.9f}) {
        b.box({x, 0.15f, 1.0f}, {0.1f, 0.1f, 3.6f});  // skids
        b.box({x, 0.45f, 1.8f}, {0.08f, 0.6f, 0.08f});
        b.box({x, 0.45f, 0.1f}, {0.08f, 0.6f, 0.08f});
    }
    b.cylinderY({0, 2.75f, 0.8f}, 0.18f, 0.5f, 8);
}

void rotor(MeshBuilder& b) {
    b.setColor(kDark);
    b.box({0, 0, 0}, {11.0f, 0.05f, 0.35f});
    b.box({0, 0, 0}, {0.35f, 0.05f, 11.0f});
}

void diamond(MeshBuilder& b, const Color& p) {
    b.setColor(p, 0.25f);
    b.gem({0, 0, 0}, 0.5f, 0.3f, 0.55f, 8);
}

void ring(MeshBuilder& b, const Color& p) {
    b.setColor(p, 0.3f);
    b.ring({0, 0, 0}, 2.5f, 0.3f, 24);
}

void ramp(MeshBuilder& b) {
    // A wedge filling the unit box: flat bottom, slope rising along +z to a flat back.
    b.setColor(Color::white());
    // Corners 4 and 5 repeat 0 and 1, giving the front edge no height, while 6 and 7 rise to the
    // top at the back.
    const Vec3 k[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f},
                       {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
    // Its "top" ring meets the bottom at the front edge; the builder drops the flat faces there.
    b.hexahedron(k);
}

void barrier(MeshBuilder& b, const Color& p) {
    b.setColor({0.82f, 0.8f, 0.76f, 1});
    b.taperedBox({0, -0.2f, 0}, {1.0f, 0.6f, 1.0f}, 0.22f, 0, 0);
    b.taperedBox({0, 0.3f, 0}, {0.56f, 0.4f, 1.0f}, 0.1f, 0, 0);
    b.setColor(p);
    for (float x : {-0.185f, 0.185f}) b.box({x, 0.3f, 0}, {0.012f, 0.12f, 0.96f});
}

void cone(MeshBuilder& b, const Color& p) {
    b.setColor(kDark);
    b.box({0, 0.02f, 0}, {0.42f, 0.04f, 0.42f});
    b.setColor(p);
    b.coneY({0, 0.04f, 0}, 0.17f, 0.7f, 10);
    b.setColor({0.95f, 0.95f, 0.95f, 1});
    // The cone has narrowed to about 0.103 at the band's lower edge, so a radius of 0.105 just
    // clears it.
    b.cylinderY({0, 0.36f, 0}, 0.105f, 0.09f, 10);
}

void tree(MeshBuilder& b, const Color& p) {
    b.setColor({0.38f, 0.26f, 0.16f, 1});
    b.cylinderY({0, 1.2f, 0}, 0.2f, 2.4f, 6);
    b.setColor(p);
    b.coneY({0, 1.8f, 0}, 1.7f, 2.6f, 7);
    b.setColor(darker(p, 0.85f));
    b.coneY({0, 3.1f, 0}, 1.3f, 2.2f, 7);
    b.setColor(darker(p, 1.1f));
    b.coneY({0, 4.2f, 0}, 0.9f, 1.8f, 7);
}

void building(MeshBuilder& b, const Color& p, bool night) {
    b.setColor(p);
    b.box({0, 0, 0}, {1.0f, 1.0f, 1.0f});
    b.setColor(darker(p, 0.7f));
    b.box({0, 0.51f, 0}, {0.9f, 0.02f, 0.9f});  // roof
    // Window bands on all four sides; lit at night.
    for (int row = 0; row < 8; ++row) {
        float y = -0.4f + 0.11f * static_cast<float>(row);
        // row * 7 % 3 is 0 for rows 0, 3 and 6, which stay dark among the lit ones.
        bool lit = night && (row * 7 % 3) != 0;
        b.setColor(lit ? kLamp : kGlass, lit ? 0.85f : 0.0f);
        // Each box is 1.01 across one axis, so it shows 0.005 outside two opposite walls; the pair
        // covers all four.
        b.box({0, y, 0}, {1.01f, 0.05f, 0.9f});
        b.box({0, y, 0}, {0.9f, 0.05f, 1.01f});
    }
}

// Props whose mesh depends on the sky.
bool changesAtNight(PropKind k) { return k == PropKind::Roadlight || k == PropKind::Building; }

}  // namespace

const std::vector<std::string>& PropMesh::kindNames() {
    // The order must match PropKind, because the kind's number is checked against this list and
    // the registry takes the names for the enum field.
    static const std::vector<std::string> names{"container", "signboard", "roadlight", "helicopter", "diamond", "ring",
                                                "ramp",      "barrier",   "cone",      "tree",       "building"};
    return names;
}

std::shared_ptr<const Mesh> PropMesh::meshFor(PropKind kind, const Color& color, bool night) {
    static std::map<std::tuple<int, float, float, float, bool>, std::shared_ptr<const Mesh>> cache;
    // Kinds that look the same day and night share one cache entry.
    night = night && changesAtNight(kind);
    auto key = std::make_tuple(static_cast<int>(kind), color.r, color.g, color.b, night);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    MeshBuilder b;
    Color p{clamp01(color.r), clamp01(color.g), clamp01(color.b), 1};
    switch (kind) {
        case PropKind::Container: container(b, p); break;
        case PropKind::Signboard: signboard(b, p); break;
        case PropKind::Roadlight: roadlight(b, night); break;
        case PropKind::Helicopter: helicopterBody(b, p); break;
        case PropKind::Diamond: diamond(b, p); break;
        case PropKind::Ring: ring(b, p); break;
        case PropKind::Ramp: ramp(b); break;
        case PropKind::Barrier: barrier(b, p); break;
        case PropKind::Cone: cone(b, p); break;
        case PropKind::Tree: tree(b, p); break;
        case PropKind::Building: building(b, p, night); break;
    }
    // A colour that keeps changing would add meshes without end, so past 512 the whole cache goes.
    // Meshes in use survive, because draw items hold their own shared pointers.
    if (cache.size() > 512) cache.clear();
    return cache[key] = b.build();
}

void PropMesh::collectDraws(RenderFrame& out, bool night) const {
    const auto k = static_cast<int>(kind);
    if (k < 0 || k >= static_cast<int>(kindNames().size())) return;
    const Transform& t = transform();
    Quat rot = t.rotation();
    const Vec3 pos = t.position(), scl = t.lossyScale();
    const bool spins = kind == PropKind::Diamond || kind == PropKind::Ring;
    // Multiplying on the right turns the prop about its own up axis, even when the object is
    // tilted.
    if (spins) rot = rot * Quat::euler(0, angle_, 0);
    // White, since the paint is already in the mesh. The reference holds only until the next item
    // is added, so material and shine are set before the rotor goes in.
    DrawItem& item = out.addMesh(meshFor(kind, color, night), Mat4::trs(pos, rot, scl), rot, scl, Color::white());
    if (kind == PropKind::Ramp) item.material = Material::Stripes;
    if (kind == PropKind::Diamond) item.shine = 2.5f;
    if (kind == PropKind::Ring || kind == PropKind::Container) item.shine = 0.6f;
    if (kind == PropKind::Helicopter) {
        static const std::shared_ptr<const Mesh> rotorMesh = [] {
            MeshBuilder b;
            rotor(b);
            return b.build();
        }();
        // At the default 90 degrees a second the rotor makes two turns a second.
        Quat r = rot * Quat::euler(0, angle_ * 8, 0);
        // The hub offset is scaled before it is rotated: at scale 2 the rotor sits 6.1 up and 1.6
        // forward in the object's own axes.
        Vec3 hub = pos + rot * scale(Vec3{0, 3.05f, 0.8f}, scl);
        out.addMesh(rotorMesh, Mat4::trs(hub, r, scl), r, scl, Color::white()).castsShadow = false;
    }
    if (kind == PropKind::Roadlight && night)
        out.pointLights.push_back({pos + rot * scale(Vec3{0, 7.2f, 1.35f}, scl), {1.6f, 1.3f, 0.8f}, 16 * std::max(scl.y, 0.1f)});
}

void PropMesh::lateUpdate() {
    float dt = Time::deltaTime();
    if (dt <= 0) return;
    // Wraps after eight whole turns, which is also a whole number of rotor turns, so neither
    // picture jumps.
    angle_ = std::fmod(angle_ + spinSpeed * dt, 360.0f * 8);
    if (kind == PropKind::Diamond) {
        // Now and then a glint flashes off a facet.
        glintDue_ += dt;
        if (glintDue_ >= 0.7f) {
            // Starting again from zero gives one glint after a long frame, not several to catch
            // up.
            glintDue_ = 0;
            Vec3 at = transform().transformPoint({0.25f * std::sin(angle_), 0.2f, 0.25f * std::cos(angle_)});
            ParticleLook l = ParticleLook::pickup({1, 1, 1, 1});
            l.size = 0.5f;
            l.endSize = 0.05f;
            l.lifetime = 0.3f;
            // The preset falls; with no gravity and no velocity the glint stays where it flashed.
            l.gravity = 0;
            ParticleSystem::of(Engine::current()).emit(at, {}, l);
        }
    }
}

void PropMesh::registerType() {
    eng::registerType<PropMesh>("PropMesh")
        .field("kind", &PropMesh::kind, kindNames())
        .field("color", &PropMesh::color)
        .field("spinSpeed", &PropMesh::spinSpeed);
}

}  // namespace eng
