// Generated shapes: size, unit normals, and every triangle's front facing outwards (the
// renderer culls back faces, so a wrongly wound triangle would vanish on screen).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/log.hpp"
#include "engine/render/mat4.hpp"
#include "render_support.hpp"

using namespace eng;
using namespace rendertest;

namespace {

// One shape with the exact bounding box its vertices must reach; closed decides whether its edges
// are counted at the end.
struct ShapeCase {
    PrimitiveShape shape;
    Vec3 min, max;
    bool closed;  // a solid: every edge is shared by exactly two triangles
};

class Primitive : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Primitive, HasItsSizeUnitNormalsAndOutwardFronts) {
    const ShapeCase& c = GetParam();
    auto m = primitiveMesh(c.shape);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_GT(m->triangleCount(), 0u);
    // The bounds start inside out, so the first vertex replaces both of them.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const auto& p : m->positions)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lo[i], c.min[i], 1e-4) << "axis " << i;
        EXPECT_NEAR(hi[i], c.max[i], 1e-4) << "axis " << i;
    }
    for (const auto& n : m->normals) EXPECT_NEAR(n.length(), 1.0f, 1e-4);

    // An interior point of the (convex) solid: the mean of its corners.
    Vec3 centre;
    // Vertices repeated at hard edges pull the mean to one side, but for a convex solid it still
    // lies inside, which is all the facing check needs.
    for (const auto& p : m->positions) centre += p;
    centre = centre / static_cast<float>(m->positions.size());
    // Edges are keyed by where their ends are, not by vertex index. A hard edge such as a box's
    // repeats its corners with different normals, so by index each face would look cut off from
    // its neighbours.
    std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges;
    // Rounds to a ten-thousandth, so 0.5 becomes 5000, and corners that differ only by rounding
    // count as the same point.
    auto key = [](const Vec3& p) {
        return std::tuple<int, int, int>{static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
                                         static_cast<int>(std::lround(p.z * 1e4f))};
    };
    for (size_t t = 0; t < m->indices.size(); t += 3) {
        const Vec3& a = m->positions[m->indices[t]];
        const Vec3& b = m->positions[m->indices[t + 1]];
        const Vec3& d = m->positions[m->indices[t + 2]];
        Vec3 front = cross(b - a, d - a);
        // A triangle without area has no front, and the facing checks below would compare against
        // zero. The ASSERT ends the test there.
        ASSERT_GT(front.length(), 0.0f) << "degenerate triangle " << t / 3;
        Vec3 mid = (a + b + d) / 3.0f;
        // The mean of a flat sheet's corners lies in the sheet itself, so the outward check would
        // give 0 for every triangle. The plane is checked against the up direction instead.
        if (c.shape == PrimitiveShape::Plane) {
            EXPECT_GT(front.y, 0) << "the plane faces up";
        } else {
            // From a point inside a convex solid, the way to any face's middle leads outwards, so
            // a front that agrees with it faces out.
            EXPECT_GT(dot(front, mid - centre), 0) << "triangle " << t / 3 << " faces inwards";
        }
        // Its corners' normals lean the same way as its front.
        for (int k = 0; k < 3; ++k) EXPECT_GT(dot(front, m->normals[m->indices[t + static_cast<size_t>(k)]]), 0);
        Vec3 corners[3] = {a, b, d};
        for (int k = 0; k < 3; ++k) {
            auto p = key(corners[k]), q = key(corners[(k + 1) % 3]);
            // Neighbouring triangles walk their common edge in opposite directions; sorting the
            // two ends lets both count towards one entry. In a closed solid each entry ends at 2:
            // a count of 1 is a hole, and 3 or more means surfaces overlap. The plane's rim edges
            // belong to one triangle each, which is why its case is not closed.
            ++edges[{std::min(p, q), std::max(p, q)}];
        }
    }
    if (c.closed) {
        for (const auto& [e, n] : edges) EXPECT_EQ(n, 2) << "an edge of a solid is open or over-shared";
    }
    EXPECT_EQ(primitiveMesh(c.shape)->id, m->id) << "one shared mesh per shape";
}

// Each case is named through its enum value as an index into primitiveShapeNames(), so that list
// must keep the order of the enum. at() throws if a shape has no name.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Primitive,
    ::testing::Values(ShapeCase{PrimitiveShape::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      ShapeCase{PrimitiveShape::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      ShapeCase{PrimitiveShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      ShapeCase{PrimitiveShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      ShapeCase{PrimitiveShape::Plane, {-5, 0, -5}, {5, 0, 5}, false},
                      ShapeCase{PrimitiveShape::Wedge, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true}),
    [](const auto& info) { return primitiveShapeNames().at(static_cast<size_t>(info.param.shape)); });

// The torus is kept out of the cases above because it is not convex: the mean of its corners falls
// in the hole, where the faces around the hole look towards it. Here each triangle is judged from
// the middle of the tube next to it.
TEST(Torus, IsAClosedHoopFacingAwayFromItsTube) {
    auto m = primitiveMesh(PrimitiveShape::Torus);
    ASSERT_TRUE(m);
    // Radius of the circle that runs through the middle of the tube. If the tube's radius were
    // 0.1, this would be 0.4, with the hoop reaching from 0.3 to 0.5.
    const float centre = 0.5f - kTorusTube;
    // inner starts above the outer radius of 0.5, so the first vertex lowers it. The hoop lies in
    // the xy plane, so distance from its axis uses x and y, and z gives the thickness.
    float outer = 0, inner = 1, depth = 0;
    for (const auto& p : m->positions) {
        float r = std::hypot(p.x, p.y);
        outer = std::max(outer, r);
        inner = std::min(inner, r);
        depth = std::max(depth, std::fabs(p.z));
    }
    EXPECT_NEAR(outer, 0.5f, 1e-4);
    EXPECT_NEAR(inner, 0.5f - 2 * kTorusTube, 1e-4);  // a hole to drive through
    EXPECT_NEAR(depth, kTorusTube, 1e-3);
    std::map<std::pair<std::tuple<int, int, int>, std::tuple<int, int, int>>, int> edges;
    auto key = [](const Vec3& p) {
        return std::tuple<int, int, int>{static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
                                         static_cast<int>(std::lround(p.z * 1e4f))};
    };
    for (size_t t = 0; t < m->indices.size(); t += 3) {
        Vec3 c[3] = {m->positions[m->indices[t]], m->positions[m->indices[t + 1]], m->positions[m->indices[t + 2]]};
        Vec3 mid = (c[0] + c[1] + c[2]) / 3.0f;
        float r = std::hypot(mid.x, mid.y);
        // Scales the triangle's middle, seen along z, to the radius of that circle. Dividing by r
        // relies on no triangle sitting on the axis, which the hole ensures.
        Vec3 tube{mid.x / r * centre, mid.y / r * centre, 0};  // nearest point of the tube's centre circle
        EXPECT_GT(dot(cross(c[1] - c[0], c[2] - c[0]), mid - tube), 0) << "triangle " << t / 3 << " faces into the tube";
        for (int k = 0; k < 3; ++k) {
            auto p = key(c[k]), q = key(c[(k + 1) % 3]);
            ++edges[{std::min(p, q), std::max(p, q)}];
        }
    }
    for (const auto& [e, n] : edges) EXPECT_EQ(n, 2) << "an open edge";
}

TEST(Wedge, RisesTowardsTheBack) {
    auto m = primitiveMesh(PrimitiveShape::Wedge);
    // Nothing stands above the bottom at the front edge: the slope starts there.
    for (const auto& p : m->positions)
        if (p.z < -0.49f) {
            EXPECT_NEAR(p.y, -0.5f, 1e-5);
        }
    bool slope = false;
    // The wedge rises by 1 over a depth of 1, so its slope's normal is about (0, 0.71, -0.71), and
    // both limits of 0.5 leave some room. One such normal is enough.
    for (const auto& n : m->normals) slope |= n.y > 0.5f && n.z < -0.5f;
    EXPECT_TRUE(slope) << "the slope faces up and forwards-down the ramp";
}

// One call of meshFromLists. error is a fragment that the message must contain, so the rest of the
// wording may change freely.
struct ListsCase {
    const char* what;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::vector<Vec3> normals;
    const char* error;  // nullptr: builds
};

class MeshLists : public ::testing::TestWithParam<ListsCase> {};

TEST_P(MeshLists, BuildOrSayWhatIsWrong) {
    const ListsCase& c = GetParam();
    std::string error;
    auto m = meshFromLists(c.vertices, c.indices, c.normals, error);
    // A rejected list must give both no mesh and a message with the expected fragment. An accepted
    // one must end with a normal for each vertex, whether normals were passed in or left out.
    if (c.error) {
        EXPECT_FALSE(m) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    } else {
        ASSERT_TRUE(m) << c.what << ": " << error;
        EXPECT_EQ(m->normals.size(), c.vertices.size());
    }
}

const std::vector<Vec3> kTri{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
// Each failing case breaks a single rule. Where a number is at fault the fragment includes it:
// with three vertices, index 3 is the first one past the end, and the message has to name it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshLists,
    ::testing::Values(ListsCase{"a triangle", kTri, {0, 1, 2}, {}, nullptr},
                      ListsCase{"with normals", kTri, {0, 1, 2}, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}, nullptr},
                      ListsCase{"no vertices", {}, {0, 1, 2}, {}, "no vertices"},
                      ListsCase{"no indices", kTri, {}, {}, "no indices"},
                      ListsCase{"ragged indices", kTri, {0, 1, 2, 0}, {}, "multiple of 3"},
                      ListsCase{"index past the end", kTri, {0, 1, 3}, {}, "index 3"},
                      ListsCase{"negative index", kTri, {0, -1, 2}, {}, "index -1"},
                      ListsCase{"normals miscounted", kTri, {0, 1, 2}, {{0, 0, 1}}, "1 normals for 3"},
                      ListsCase{"not a number", {{0, 0, 0}, {0, NAN, 0}, {1, 0, 0}}, {0, 1, 2}, {}, "finite"}));

TEST(MeshLists_, ComputedNormalsPointOutOfTheClockwiseSide) {
    // Seen from -z (the default view direction is +z), these corners run clockwise.
    std::string error;
    // With no normals given they come from the winding: (0, 1, 0) cross (1, 0, 0) is (0, 0, -1),
    // so the triangle faces the viewer at -z.
    auto m = meshFromLists(kTri, {0, 1, 2}, {}, error);
    ASSERT_TRUE(m);
    for (const auto& n : m->normals) EXPECT_NEAR(n.z, -1, 1e-6);
}

TEST(MeshRenderer_, SceneFieldsPlaceShapesAndCustomMeshes) {
    SceneKit kit;
    registerRenderTypes();  // twice is fine
    GameObject* o = kit.engine.createObject("Ramp");
    auto* r = o->addComponent<MeshRenderer>();
    ASSERT_TRUE(setField(*r, "shape", Value(static_cast<int>(PrimitiveShape::Wedge))));
    EXPECT_EQ(r->mesh(), primitiveMesh(PrimitiveShape::Wedge));
    // Ties the name "wedge" to place 5, so reordering the names shows up here.
    EXPECT_EQ(registry().find("MeshRenderer")->field("shape")->type.enumNames.at(5), "wedge");

    // Custom takes its geometry from the vertices and indices fields, so both are set before
    // mesh() is first asked for.
    ASSERT_TRUE(setField(*r, "shape", Value(static_cast<int>(PrimitiveShape::Custom))));
    ASSERT_TRUE(setField(*r, "vertices", Value(ValueList{Value(Vec3{0, 0, 0}), Value(Vec3{0, 1, 0}), Value(Vec3{1, 0, 0})})));
    ASSERT_TRUE(setField(*r, "indices", Value(ValueList{Value(0), Value(1), Value(2)})));
    auto first = r->mesh();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->triangleCount(), 1u);
    EXPECT_EQ(r->mesh(), first) << "unchanged lists keep the built mesh";
    // The list keeps its length and only the values differ, so a rebuild that watched the count
    // alone would miss it.
    ASSERT_TRUE(setField(*r, "vertices", Value(ValueList{Value(Vec3{0, 0, 0}), Value(Vec3{0, 2, 0}), Value(Vec3{2, 0, 0})})));
    auto second = r->mesh();
    ASSERT_TRUE(second);
    EXPECT_NE(second->id, first->id) << "a changed mesh gets a new id, so GPU copies are rebuilt";

    // The field accepts a number that is no shape. The fallback happens in mesh(), which gives the
    // box and logs the number; the capture starts after the field is set, so the message has to
    // come from there.
    ASSERT_TRUE(setField(*r, "shape", Value(42)));
    log::Capture cap;
    EXPECT_EQ(r->mesh(), primitiveMesh(PrimitiveShape::Box));
    EXPECT_TRUE(cap.contains("unknown shape 42"));

    for (const char* f : {"fieldOfView", "nearClip", "farClip", "clearColor", "depth", "viewport", "fog"})
        EXPECT_TRUE(registry().find("Camera")->field(f)) << f;
    for (const char* f : {"color", "intensity", "ambient"}) EXPECT_TRUE(registry().find("Light")->field(f)) << f;
}

TEST(Projection, LeftHandedViewLooksDownPlusZWithXToTheRight) {
    SceneKit kit;
    Camera* cam = kit.camera("Cam", {0, 0, -10}, {0, 0, 0});
    cam->nearClip = 1;
    cam->farClip = 100;
    Mat4 vp = cam->projectionMatrix(2.0f) * cam->viewMatrix();
    auto ndc = [&](Vec3 p) {
        // Dividing by w turns clip coordinates into the -1 to 1 range. With the camera at z = -10,
        // near 1 and far 100, the planes lie at world z = -9 and 90, the two depths tested next.
        Vec4 c = vp.transform({p.x, p.y, p.z, 1});
        return Vec3{c.x / c.w, c.y / c.w, c.z / c.w};
    };
    EXPECT_NEAR(ndc({0, 0, -9}).z, -1, 1e-4) << "near plane";
    EXPECT_NEAR(ndc({0, 0, 90}).z, 1, 1e-4) << "far plane";
    EXPECT_GT(ndc({1, 0, 0}).x, 0) << "+x shows on the right";
    EXPECT_GT(ndc({0, 1, 0}).y, 0) << "+y shows at the top";

    // A point straight ahead lands in the middle of the 800 by 400 screen. The third value is not
    // a depth from -1 to 1 but the distance in front of the camera, here 10, and it turns negative
    // behind it.
    Vec3 s = cam->worldToScreenPoint({0, 0, 0}, 800, 400);
    EXPECT_NEAR(s.x, 400, 1e-3);
    EXPECT_NEAR(s.y, 200, 1e-3);
    EXPECT_NEAR(s.z, 10, 1e-4);
    EXPECT_LT(cam->worldToScreenPoint({0, 0, -20}, 800, 400).z, 0) << "behind the camera";

    // The fields take these values as they are; the safe getters have to make them usable. A NaN
    // that got through would fail the comparison, since any ordering against NaN is false.
    cam->nearClip = -3;
    cam->farClip = NAN;
    cam->fieldOfView = 500;
    EXPECT_GT(cam->safeNear(), 0);
    EXPECT_GT(cam->safeFar(), cam->safeNear());
    EXPECT_LE(cam->safeFieldOfView(), 179);
}

TEST(Projection, WorldMatrixAgreesWithTheTransform) {
    SceneKit kit;
    GameObject* parent = kit.engine.createObject("P");
    parent->transform().setPosition({1, 2, 3});
    parent->transform().setEulerAngles({10, 40, -20});
    parent->transform().setLocalScale({2, 1, 0.5f});
    GameObject* child = kit.engine.createObject("C");
    child->setParent(parent);
    child->transform().setLocalPosition({0.5f, -1, 2});
    // A quarter turn keeps the child's axes in line with those of its unevenly scaled parent, so
    // one rotation and one scale can describe the result. At 45 degrees, say, the parent's scale
    // would shear the child and no such matrix could match.
    child->transform().setLocalEulerAngles({0, 90, 0});
    const Transform& t = child->transform();
    Mat4 m = Mat4::trs(t.position(), t.rotation(), t.lossyScale());
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0.3f, -0.7f, 0.5f}}) {
        Vec3 a = m.transformPoint(p), b = t.transformPoint(p);
        EXPECT_NEAR(distance(a, b), 0, 1e-4);
    }
    // Normals stay perpendicular to surfaces under non-uniform scale.
    float nm[9];
    // Normals need the inverse of the scale. The tangent becomes (0, 2, -0.5) before rotation and
    // the normal (0, 0.447, 1.789), and their dot product is 0.894 - 0.894 = 0. Scaling the normal
    // like a point would leave about 0.67.
    normalMatrix(t.rotation(), {2, 1, 0.5f}, nm);
    Vec3 n{0, 0.4472136f, 0.8944272f}, tangent{0, 2, -1};  // perpendicular in the mesh
    Mat4 s = Mat4::trs({}, t.rotation(), {2, 1, 0.5f});
    Vec3 wt = s.transformPoint(tangent);
    // nm is stored column by column: elements 0, 1 and 2 are what x contributes to the result.
    Vec3 wn{nm[0] * n.x + nm[3] * n.y + nm[6] * n.z, nm[1] * n.x + nm[4] * n.y + nm[7] * n.z,
            nm[2] * n.x + nm[5] * n.y + nm[8] * n.z};
    EXPECT_NEAR(dot(wt, wn), 0, 1e-4);
}

}  // namespace
