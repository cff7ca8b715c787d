/*
 * Builds car bodies out of simple shapes, draws them with their wheels and lights, and adds smoke,
 * flames and sparks. bodyMesh() picks a style's build function and caches the result by style and
 * paint, and collectDraws() puts body, light bar, wheels and night lights into the frame.
 * lateUpdate() advances the wheel spin and flash clock that collectDraws() reads, and emits smoke
 * and flames; collisions make the sparks. Both methods number the wheels by counting only those
 * that still exist, so their loops must go on skipping alike or a wheel would show another's spin.
 */
#include "engine/render/car_body_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_builder.hpp"
#include "engine/render/particles.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/wheel.hpp"

namespace eng {

namespace {

// Fixed colours for the parts that do not take the car's paint.
const Color kGlass{0.13f, 0.17f, 0.23f, 1};
const Color kTrim{0.1f, 0.1f, 0.11f, 1};
const Color kChrome{0.72f, 0.74f, 0.77f, 1};
const Color kHead{1.0f, 0.96f, 0.82f, 1};
const Color kTail{0.95f, 0.1f, 0.06f, 1};
const Color kWhite{0.93f, 0.93f, 0.9f, 1};

// Scales the colour only; the result is always opaque.
Color darker(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

// fmod(v, period), which is v itself while |v| < period: the frame's common case skips the call.
float wrap(float v, float period) { return v < period && v > -period ? v : std::fmod(v, period); }

// Lights and bumpers every style shares, at the body's half width, nose and tail.
void lightsAndBumpers(MeshBuilder& b, float halfW, float nose, float tail, float lightY, float bumperY) {
    b.setColor(kTrim);
    // Bumpers are 0.04 wider than the body, so they stand out 0.02 on each side instead of sharing
    // a face with it.
    b.box({0, bumperY, nose}, {halfW * 2 + 0.04f, 0.2f, 0.22f});
    b.box({0, bumperY, tail}, {halfW * 2 + 0.04f, 0.2f, 0.22f});
    b.setColor(kHead, 1);
    for (float s : {-1.0f, 1.0f}) b.box({s * (halfW - 0.32f), lightY, nose - 0.08f}, {0.38f, 0.12f, 0.08f});
    b.setColor(kTail, 1);
    for (float s : {-1.0f, 1.0f}) b.box({s * (halfW - 0.28f), lightY, tail + 0.08f}, {0.34f, 0.1f, 0.08f});
}

// A glass cabin with a painted roof on top.
void cabin(MeshBuilder& b, const Color& paint, const Vec3& c, const Vec3& s, float inX, float inFront, float inBack) {
    b.setColor(kGlass);
    b.taperedBox(c, s, inX, inFront, inBack);
    b.setColor(paint);
    // The roof covers the glass's narrowed top. For the coupe its length is 2.1 - 0.75 - 0.5 =
    // 0.85, and its centre moves back to -0.3 + (0.5 - 0.75) / 2 = -0.425, as the windscreen leans
    // more than the rear window.
    float roofLen = s.z - inFront - inBack;
    float roofZ = c.z + (inBack - inFront) * 0.5f;
    b.box({0, c.y + s.y * 0.5f + 0.025f, roofZ}, {s.x - 2 * inX + 0.02f, 0.05f, roofLen + 0.02f});
}

// As in every style, the body sits around the origin with the nose towards +z. A colour holds
// until the next setColor(), so the order of calls decides what is painted how; cabin() leaves the
// paint set and lightsAndBumpers() the tail light colour.
void coupe(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, -0.05f, 0}, {1.72f, 0.5f, 4.2f}, 0.06f, 0.45f, 0.2f);
    cabin(b, p, {0, 0.42f, -0.3f}, {1.5f, 0.44f, 2.1f}, 0.2f, 0.75f, 0.5f);
    // Half width and ends follow from the body box above: 1.72 / 2 = 0.86 and 4.2 / 2 = 2.1.
    // Change them together.
    lightsAndBumpers(b, 0.86f, 2.1f, -2.1f, 0.03f, -0.22f);
    b.setColor(kTrim);  // rear wing
    b.box({0, 0.48f, -1.9f}, {1.62f, 0.06f, 0.38f});
    for (float s : {-0.55f, 0.55f}) b.box({s, 0.33f, -1.9f}, {0.06f, 0.26f, 0.12f});
    b.setColor(darker(p, 0.6f));
    b.box({0, -0.26f, 0}, {1.76f, 0.1f, 2.2f});  // side skirts
}

void muscle(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, -0.02f, 0.05f}, {1.78f, 0.56f, 4.3f}, 0.04f, 0.2f, 0.15f);
    cabin(b, p, {0, 0.48f, -0.55f}, {1.52f, 0.42f, 1.8f}, 0.14f, 0.45f, 0.35f);
    b.setColor(kTrim);
    b.taperedBox({0, 0.31f, 1.1f}, {0.6f, 0.12f, 0.9f}, 0.08f, 0.3f, 0.0f);  // bonnet scoop
    b.setColor(kWhite);  // racing stripes over bonnet, roof and boot
    for (float s : {-0.18f, 0.18f}) {
        // The body's top lies at -0.02 + 0.56 / 2 = 0.26, so a stripe 0.01 thick centred at 0.265
        // rests on the paint.
        b.box({s, 0.265f, 1.15f}, {0.14f, 0.01f, 1.9f});
        b.box({s, 0.715f, -0.5f}, {0.14f, 0.01f, 1.0f});
        b.box({s, 0.265f, -1.7f}, {0.14f, 0.01f, 0.7f});
    }
    lightsAndBumpers(b, 0.89f, 2.2f, -2.12f, 0.08f, -0.2f);
    b.setColor(kChrome);
    b.box({0, 0.08f, 2.16f}, {0.9f, 0.16f, 0.04f});  // grille
}

void pickup(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, 0.0f, 0.05f}, {1.8f, 0.6f, 4.3f}, 0.03f, 0.15f, 0.0f);
    cabin(b, p, {0, 0.58f, 0.45f}, {1.7f, 0.56f, 1.5f}, 0.08f, 0.3f, 0.02f);
    b.setColor(darker(p, 0.8f));  // the bed's walls
    for (float s : {-0.86f, 0.86f}) b.box({s, 0.42f, -1.15f}, {0.08f, 0.26f, 1.9f});
    b.box({0, 0.42f, -2.07f}, {1.8f, 0.26f, 0.08f});
    b.setColor(kTrim);
    // Fits exactly between the side walls, whose inner faces are at 0.86 - 0.04 = 0.82, and lies
    // just over the body's top at 0.3 to hide the paint.
    b.box({0, 0.31f, -1.15f}, {1.64f, 0.02f, 1.82f});  // bed floor
    b.box({0, 0.95f, -0.34f}, {1.4f, 0.08f, 0.08f});   // light bar behind the cab
    lightsAndBumpers(b, 0.9f, 2.2f, -2.12f, 0.12f, -0.2f);
    b.setColor(kChrome);
    b.box({0, 0.1f, 2.21f}, {1.0f, 0.22f, 0.04f});
}

void offRoader(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, 0.05f, 0}, {1.82f, 0.7f, 4.1f}, 0.03f, 0.1f, 0.02f);
    cabin(b, p, {0, 0.72f, -0.35f}, {1.74f, 0.64f, 2.9f}, 0.07f, 0.35f, 0.04f);
    b.setColor(kTrim);
    for (float s : {-0.65f, 0.65f}) b.box({s, 1.1f, -0.35f}, {0.06f, 0.06f, 2.3f});  // roof rails
    for (float z : {-1.1f, 0.4f}) b.box({0, 1.12f, z}, {1.36f, 0.05f, 0.06f});
    for (float s : {-0.92f, 0.92f}) b.box({s, -0.02f, 0}, {0.06f, 0.16f, 1.7f});  // rock sliders
    // cylinderX() runs along x; the quarter turn about y points the wheel's axis along the car, so
    // its flat side faces backwards.
    Mat4 back = Mat4::trs({0, 0.35f, -2.2f}, Quat::euler(0, 90, 0), {1, 1, 1});
    b.setFrame(back);  // spare wheel on the tailgate
    b.setColor(kTrim);
    b.cylinderX({0, 0, 0}, 0.33f, 0.22f, 12);
    // Without this the lights and bumpers would be placed in the spare wheel's turned frame.
    b.resetFrame();
    lightsAndBumpers(b, 0.91f, 2.1f, -2.08f, 0.2f, -0.22f);
}

void hatchback(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, -0.03f, 0.05f}, {1.7f, 0.54f, 3.95f}, 0.05f, 0.5f, 0.05f);
    // The windscreen leans in by 0.8 but the rear by only 0.12, which gives the upright tail.
    cabin(b, p, {0, 0.47f, -0.35f}, {1.56f, 0.5f, 2.7f}, 0.13f, 0.8f, 0.12f);
    lightsAndBumpers(b, 0.85f, 2.05f, -1.97f, 0.05f, -0.22f);
    b.setColor(kTrim);
    b.box({0, 0.74f, -1.6f}, {1.2f, 0.05f, 0.3f});  // roof spoiler
}

// An open car: no cabin(), and its own small lamps instead of lightsAndBumpers(), whose full-width
// bumpers it does without.
void buggy(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, -0.12f, 0.2f}, {1.3f, 0.36f, 3.6f}, 0.15f, 0.9f, 0.2f);  // tub and nose
    b.taperedBox({0, 0.12f, -1.5f}, {1.2f, 0.5f, 1.0f}, 0.2f, 0.2f, 0.2f);    // engine cover
    b.setColor(kTrim);
    b.box({0, 0.18f, -0.3f}, {0.6f, 0.5f, 0.5f});  // seat
    b.setColor(kChrome);  // roll cage
    for (float s : {-0.55f, 0.55f}) {
        b.box({s, 0.5f, 0.35f}, {0.07f, 0.9f, 0.07f});
        b.box({s, 0.5f, -0.85f}, {0.07f, 0.9f, 0.07f});
        // The posts stand 1.2 apart, so 1.27 takes the bar to their outer faces; the cross bars'
        // 1.17 comes from 1.1 in the same way.
        b.box({s, 0.95f, -0.25f}, {0.07f, 0.07f, 1.27f});
    }
    b.box({0, 0.95f, 0.35f}, {1.17f, 0.07f, 0.07f});
    b.box({0, 0.95f, -0.85f}, {1.17f, 0.07f, 0.07f});
    b.setColor(kWhite);
    b.gem({0, 0.62f, -0.3f}, 0.17f, 0.14f, 0.14f, 8);  // helmet
    b.setColor(p);
    b.box({0, 0.62f, -2.0f}, {1.7f, 0.07f, 0.5f});  // big wing
    b.setColor(kTrim);
    for (float s : {-0.4f, 0.4f}) b.box({s, 0.38f, -1.95f}, {0.06f, 0.45f, 0.12f});
    b.setColor(kHead, 1);
    for (float s : {-0.3f, 0.3f}) b.box({s, 0.02f, 1.9f}, {0.22f, 0.1f, 0.08f});
    b.setColor(kTail, 1);
    for (float s : {-0.45f, 0.45f}) b.box({s, 0.0f, -2.02f}, {0.2f, 0.08f, 0.06f});
}

// Low and wide, a wedge nose, the cabin forward, intakes in the flanks and a diffuser.
void supercar(MeshBuilder& b, const Color& p) {
    b.setColor(p);
    b.taperedBox({0, -0.12f, 0}, {1.86f, 0.4f, 4.3f}, 0.08f, 1.0f, 0.25f);
    b.taperedBox({0, 0.05f, -1.25f}, {1.7f, 0.2f, 1.6f}, 0.2f, 0.4f, 0.2f);  // engine deck
    cabin(b, p, {0, 0.2f, 0.05f}, {1.42f, 0.34f, 1.9f}, 0.24f, 0.8f, 0.45f);
    b.setColor(kTrim);
    for (float s : {-1.0f, 1.0f}) b.box({s * 0.9f, -0.05f, -0.55f}, {0.06f, 0.2f, 0.9f});  // side intakes
    b.box({0, -0.3f, -2.05f}, {1.6f, 0.12f, 0.3f});  // diffuser
    b.box({0, 0.33f, -2.0f}, {1.7f, 0.05f, 0.32f});   // low wing
    for (float s : {-0.5f, 0.5f}) b.box({s, 0.21f, -2.0f}, {0.05f, 0.2f, 0.1f});
    // Slim lamps and a single tail strip take the place of lightsAndBumpers() here.
    b.setColor(kHead, 1);
    for (float s : {-1.0f, 1.0f}) b.box({s * 0.62f, -0.02f, 2.02f}, {0.42f, 0.06f, 0.1f});
    b.setColor(kTail, 1);
    b.box({0, 0.05f, -2.12f}, {1.5f, 0.06f, 0.06f});  // one light across the tail
    b.setColor(kTrim);
    b.box({0, -0.26f, 2.1f}, {1.8f, 0.1f, 0.16f});  // splitter
}

// Height of each style's roof above the body's origin, in the order of the switch in bodyMesh().
// It must follow the shapes by hand: the coupe's 0.69 is cabin centre 0.42 + half height 0.22 +
// roof 0.05, the off-roader's 1.13 the top of its rails, the buggy's 0.99 its roll cage. The light
// bar is placed by it.
constexpr float kRoof[CarBodyMesh::kStyles] = {0.69f, 0.74f, 0.91f, 1.13f, 0.77f, 0.99f, 0.42f};

// Wheel places and size for a body with neither a controller's wheels nor wheelHubs; x and z are
// mirrored to give four corners.
constexpr float kWheelZ = 1.35f, kWheelX = 0.8f, kWheelY = -0.4f, kWheelR = 0.34f, kWheelW = 0.26f;

}  // namespace

// Cars with the same style and colour share one mesh, which is why it is const.
std::shared_ptr<const Mesh> CarBodyMesh::bodyMesh(int style, const Color& color) {
    static std::map<std::tuple<int, float, float, float>, std::shared_ptr<const Mesh>> cache;
    // Wraps any number into range, negative ones too, since % keeps the sign: with seven styles -1
    // becomes 6 and 7 becomes 0.
    style = ((style % kStyles) + kStyles) % kStyles;
    auto key = std::make_tuple(style, color.r, color.g, color.b);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    MeshBuilder b;
    Color paint{clamp01(color.r), clamp01(color.g), clamp01(color.b), 1};
    switch (style) {
        case 0: coupe(b, paint); break;
        case 1: muscle(b, paint); break;
        case 2: pickup(b, paint); break;
        case 3: offRoader(b, paint); break;
        case 4: hatchback(b, paint); break;
        case 5: buggy(b, paint); break;
        default: supercar(b, paint); break;
    }
    // Clearing drops only the cache's hold on the meshes; bodies that still draw one keep it alive
    // through their own shared_ptr.
    if (cache.size() > 256) cache.clear();  // paints changed at run time must not pile up
    return cache[key] = b.build();
}

// One wheel for all cars, built on first use with diameter 1 and width 1 so that collectDraws()
// can scale it to size. Rim and spokes are slightly wider than the tyre (1.04 and 1.08) so they
// show at its sides.
std::shared_ptr<const Mesh> CarBodyMesh::wheelMesh() {
    static const std::shared_ptr<const Mesh> mesh = [] {
        MeshBuilder b;
        b.setColor({0.08f, 0.08f, 0.09f, 1});
        b.cylinderX({0, 0, 0}, 0.5f, 1.0f, 14);
        b.setColor({0.7f, 0.72f, 0.75f, 1});
        b.cylinderX({0, 0, 0}, 0.3f, 1.04f, 10);
        b.setColor({0.25f, 0.26f, 0.28f, 1});  // spokes, so the spin shows
        b.box({0, 0, 0}, {1.08f, 0.08f, 0.52f});
        b.box({0, 0, 0}, {1.08f, 0.52f, 0.08f});
        return b.build();
    }();
    return mesh;
}

// Wraps the style just as bodyMesh() does. The height is unscaled, so callers apply bodyScale
// themselves.
float CarBodyMesh::roofHeight(int style) { return kRoof[((style % kStyles) + kStyles) % kStyles]; }

// Null when there is no controller here or on a parent; the body is then drawn with its fallback
// wheels.
VehicleController* CarBodyMesh::vehicle() const {
    // A controller on this object stays the one found until it goes (components are only ever
    // appended, so none can come before it); one on a parent is looked up each time.
    if (VehicleController* car = car_.get(); car && &car->gameObject() == &gameObject()) return car;
    VehicleController* car = gameObject().getComponentInParent<VehicleController>();
    car_ = car;
    return car;
}

void CarBodyMesh::collectDraws(RenderFrame& out, bool night) const {
    // Style and colour may change at any time; comparing them with what was last built fetches a
    // new mesh only when needed.
    if (!body_ || builtStyle_ != style || !(builtColor_ == color)) {
        body_ = bodyMesh(style, color);
        builtStyle_ = style;
        builtColor_ = color;
    }
    const Transform& t = transform();
    const Quat rot = t.rotation();
    const Vec3 scl = t.lossyScale();
    // bodyScale stretches the body on top of the object's own scale. A controller's wheels ignore
    // it.
    const Vec3 bodyScl = scale(scl, bodyScale);
    DrawItem& body = out.addMesh(body_, Mat4::trs(t.position(), rot, bodyScl), rot, bodyScl, Color::white());
    body.shine = 0.5f;
    if (lightBar) {
        // Each half glows in its turn; the dark half keeps a little of its colour.
        static const std::shared_ptr<const Mesh> bar = [] {
            MeshBuilder b;
            b.setColor(kTrim);
            b.box({0, 0.03f, 0}, {1.2f, 0.06f, 0.26f});
            return b.build();
        }();
        static const std::shared_ptr<const Mesh> lamp = [] {
            MeshBuilder b;
            b.setColor(Color::white(), 1);
            b.box({0, 0, 0}, {1, 1, 1});
            return b.build();
        }();
        Vec3 top = t.transformPoint({0, roofHeight(style) * bodyScale.y, 0});
        out.addMesh(bar, Mat4::trs(top, rot, bodyScl), rot, bodyScl, Color::white());
        // Half a second per cycle, red for the first half and blue for the second: at 1.3 s the
        // remainder is 0.3, so blue is lit.
        bool redOn = std::fmod(flashClock_, 0.5f) < 0.25f;
        const Vec3 lampScl = scale(bodyScl, Vec3{0.5f, 0.1f, 0.22f});
        for (int side : {-1, 1}) {
            // Red is the lamp on the -x side. It is lit when redOn is true and the other when it
            // is false, so exactly one glows.
            bool on = (side < 0) == redOn;
            Color c = side < 0 ? Color{1.0f, 0.12f, 0.1f, 1} : Color{0.15f, 0.3f, 1.0f, 1};
            if (!on) c = darker(c, 0.3f);
            // The bar reaches 0.06 above the roof and a lamp is 0.1 high, so a centre at 0.11 sets
            // it right on the bar.
            Vec3 at = t.transformPoint(scale(Vec3{side * 0.3f, roofHeight(style) + 0.11f, 0}, bodyScale));
            out.addMesh(lamp, Mat4::trs(at, rot, lampScl), rot, lampScl, c);
        }
    }

    auto wheel = wheelMesh();
    VehicleController* car = vehicle();
    std::size_t i = 0;
    auto drawWheel = [&](const Vec3& hub, const Quat& r, float radius, float width) {
        // The mesh has radius 0.5, so a scale of twice the radius gives the right size: 0.34
        // scales by 0.68.
        Vec3 s{width, radius * 2, radius * 2};
        out.addMesh(wheel, Mat4::trs(hub, r, s), r, s, Color::white());
    };
    if (car && !car->wheels.empty()) {
        for (const auto& ref : car->wheels) {
            const Wheel* w = ref.get();
            if (!w) continue;
            // A wheel with no spin entry yet is drawn unturned.
            float spin = i < spin_.size() ? spin_[i] : 0;
            // The rightmost turn applies first: the wheel rolls about its axle, is then steered,
            // and last takes the car's rotation. Swapping spin and steer would tilt the steering
            // axis as the wheel rolls. Hub position and sizes come from the wheel as they are,
            // without the object's scale.
            drawWheel(w->hubPosition(), rot * Quat::euler(0, w->steerAngle(), 0) * Quat::euler(spin, 0, 0), w->radius, w->width);
            ++i;
        }
    } else if (!wheelHubs.empty()) {
        // Negative sizes count as 0. These hubs are points in the object's space and take its
        // scale but not bodyScale, unlike the default wheels below.
        const float radius = std::max(wheelRadius, 0.0f), width = std::max(wheelWidth, 0.0f);
        for (const Vec3& hub : wheelHubs) drawWheel(t.transformPoint(hub), rot, radius * scl.y, width * scl.x);
    } else {
        for (float z : {kWheelZ, -kWheelZ})
            for (float x : {-kWheelX, kWheelX})
                drawWheel(t.transformPoint(scale(Vec3{x, kWheelY, z}, bodyScale)), rot, kWheelR * scl.y * bodyScale.y,
                          kWheelW * scl.x * bodyScale.x);
    }
    if (night) {
        // One light ahead of the car stands for both headlights.
        Vec3 ahead = t.transformPoint({0, 0.4f, 7.0f});
        if (lightBar) {
            Vec3 top = t.transformPoint({0, roofHeight(style) * bodyScale.y + 0.4f, 0});
            // The same test as for the lamps, so the light cast around the car has the colour of
            // the lit half.
            bool redOn = std::fmod(flashClock_, 0.5f) < 0.25f;
            out.pointLights.push_back({top, redOn ? Vec3{1.4f, 0.1f, 0.1f} : Vec3{0.1f, 0.25f, 1.5f}, 12});
        }
        out.pointLights.push_back({ahead, {1.6f, 1.5f, 1.25f}, 14});
    }
}

void CarBodyMesh::lateUpdate() {
    float dt = Time::deltaTime();
    // Wrapping keeps the clock small and precise; 60 is a whole number of half-second flashes, so
    // the rhythm does not jump.
    if (dt > 0) flashClock_ = wrap(flashClock_ + dt, 60.0f);
    // While time stands still, spin, smoke and flames all hold.
    if (dt <= 0) return;
    VehicleController* car = vehicle();
    if (!car) return;
    // Smoke and flames only feed the picture: with nothing drawing (headless runs) none is made,
    // as with the effects off. The wheels' spin goes on: what the body would draw stays right.
    Engine& eng = Engine::current();
    // Null switches off every effect below, which is why each use of fx is guarded.
    ParticleSystem* fx = effects && eng.drawsFrames() ? &ParticleSystem::of(eng) : nullptr;
    Vec3 carVel = fx ? car->velocity() : Vec3{};
    std::size_t i = 0;
    for (const auto& ref : car->wheels) {
        const Wheel* w = ref.get();
        // Only spin_ is checked for length, so smokeDue_ must be at least as long.
        if (!w || i >= spin_.size()) continue;
        // Radians per second turned into degrees for this step, kept within one turn: 350 + 20
        // becomes 10.
        spin_[i] = wrap(spin_[i] + w->angularVelocity() * kRad2Deg * dt, 360.0f);
        // Sliding sideways counts more than spinning or locking: sideways slip smokes from just
        // over 3, forward slip alone only from about 4.7.
        float slip = fx ? std::sqrt(w->sidewaysSlip() * w->sidewaysSlip() + 0.4f * w->forwardSlip() * w->forwardSlip()) : 0;
        if (fx && w->grounded() && slip > 3.0f) {
            // Puffs per second grow with the slip; the carry keeps the rate steady at any frame rate.
            smokeDue_[i] += dt * std::min(40.0f, 6.0f * slip);
            while (smokeDue_[i] >= 1) {
                smokeDue_[i] -= 1;
                fx->emit(w->contactPoint() + Vec3{0, 0.25f, 0}, carVel * 0.15f + Vec3{0, 0.6f, 0}, ParticleLook::smoke());
            }
        } else {
            // Drops the leftover fraction, so each skid starts its count afresh.
            smokeDue_[i] = 0;
        }
        ++i;
    }
    VehicleEngine* engine = fx ? car->engine() : nullptr;
    if (engine && engine->boosting()) {
        const Transform& t = transform();
        // Sixty pairs of flames a second, with the fraction carried over as for the smoke: at 30
        // frames a second, two pairs a frame.
        flameDue_ += dt * 60;
        Vec3 back = -t.forward();
        while (flameDue_ >= 1) {
            flameDue_ -= 1;
            // One flame on each side at the tail, thrown backwards relative to the moving car.
            for (float x : {-0.4f, 0.4f})
                fx->emit(t.transformPoint(scale(Vec3{x, -0.12f, -2.2f}, bodyScale)), carVel + back * 7.0f, ParticleLook::flame());
        }
    } else {
        flameDue_ = 0;
    }
}

// Throws sparks for hits with an impact speed of 3 or more; softer touches stay plain.
void CarBodyMesh::onCollisionEnter(Collision& c) {
    float speed = c.impactSpeed();
    if (!effects || speed < 3.0f) return;
    // A collision without contact points sparks from the object's position, straight up.
    Vec3 at = c.contacts.empty() ? transform().position() : c.contacts.front().point;
    Vec3 normal = c.contacts.empty() ? Vec3::up() : c.contacts.front().normal;
    // Three sparks per unit of speed, so 5 gives 15, with the cap of 60 reached at 20.
    int count = static_cast<int>(std::min(60.0f, speed * 3.0f));
    ParticleSystem::of(Engine::current()).burst(at, count, ParticleLook::sparks(), 2.0f + speed * 0.5f, normal + Vec3{0, 0.5f, 0}, 0.7f);
}

// Only the settings are registered; the built mesh, wheel spin and effect counters are working
// state and stay out.
void CarBodyMesh::registerType() {
    eng::registerType<CarBodyMesh>("CarBodyMesh")
        .field("style", &CarBodyMesh::style)
        .field("color", &CarBodyMesh::color)
        .field("effects", &CarBodyMesh::effects)
        .field("bodyScale", &CarBodyMesh::bodyScale)
        .field("lightBar", &CarBodyMesh::lightBar)
        .field("wheelHubs", &CarBodyMesh::wheelHubs)
        .field("wheelRadius", &CarBodyMesh::wheelRadius)
        .field("wheelWidth", &CarBodyMesh::wheelWidth);
}

}  // namespace eng
