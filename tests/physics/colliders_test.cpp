// Collider shapes: world bounds, closest points, the attached body, and raycasts.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_support.hpp"

using namespace eng;
using namespace physicstest;

namespace {
struct Colliders : ::testing::Test, PhysicsFixture {};
// Compares axis by axis, so a failure shows which component is off. The tolerance applies to each
// axis, not to the distance between the points.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// The bounds are read straight after each edit with no step between, so they must not depend on
// the simulation having run.
TEST_F(Colliders, WorldBoundsFollowRotationScaleAndCentre) {
    GameObject* b = engine.createObject("Box");
    b->transform().setPosition({1, 2, 3});
    b->transform().setRotation(Quat::euler(0, 45, 0));
    auto* box = b->addComponent<BoxCollider>();
    box->setSize({2, 2, 2});
    // Half the side is 1. Turned 45 degrees about y, the box reaches cos 45 + sin 45 = 1.414 along
    // x and z, while y keeps its 1.
    expectNear(box->bounds().extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});
    expectNear(box->bounds().center, {1, 2, 3});

    GameObject* s = engine.createObject("Sphere");
    s->transform().setLocalScale({1, 3, 2});
    auto* sph = s->addComponent<SphereCollider>();
    sph->setCenter({0, 1, 0});
    expectNear(sph->bounds().extents, {1.5f, 1.5f, 1.5f});  // the largest scale wins
    // Unlike the radius, the centre is scaled axis by axis: 1 on y times 3 gives 3.
    expectNear(sph->bounds().center, {0, 3, 0});

    GameObject* c = engine.createObject("Capsule");
    auto* cap = c->addComponent<CapsuleCollider>();
    // Direction 2 is the z axis. The height includes the round ends, so half of 3 gives the 1.5
    // expected on z.
    cap->setDirection(2);
    cap->setRadius(0.5f);
    cap->setHeight(3);
    expectNear(cap->bounds().extents, {0.5f, 0.5f, 1.5f});

    GameObject* m = engine.createObject("Mesh");
    m->transform().setPosition({0, -1, 0});
    auto* mesh = m->addComponent<MeshCollider>();
    // A flat square of two triangles. Its bounds must have no thickness: minimum and maximum y are
    // both -1.
    mesh->setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3});
    expectNear(mesh->bounds().min(), {-5, -1, -5});
    expectNear(mesh->bounds().max(), {5, -1, 5});

    // Closest point: itself inside, clamped outside.
    struct Case { Vec3 p, expect; };
    // The clamping is to the axis-aligned bounds, not to the turned box. From x = 10 the result is
    // 1 + 1.414, and from y = -5 it is 2 - 1 = 1.
    const Case cases[] = {{{1, 2, 3}, {1, 2, 3}}, {{10, 2, 3}, {1 + std::sqrt(2.0f), 2, 3}}, {{1, -5, 3}, {1, 1, 3}}};
    for (auto& k : cases) expectNear(box->closestPointOnBounds(k.p), k.expect);
}

// One long scenario in which each step builds on the hierarchy left by the one before, so the
// order of the blocks matters.
TEST_F(Colliders, AttachedRigidbodyIsOwnOrNearestAncestor) {
    GameObject* root = engine.createObject("Root");
    auto* rb = root->addComponent<Rigidbody>();
    GameObject* mid = engine.activeScene().createObject("Mid", root);
    GameObject* leaf = engine.activeScene().createObject("Leaf", mid);
    auto* leafCol = leaf->addComponent<BoxCollider>();
    auto* rootCol = root->addComponent<SphereCollider>();
    GameObject* loose = engine.createObject("Loose");
    auto* looseCol = loose->addComponent<BoxCollider>();
    EXPECT_EQ(leafCol->attachedRigidbody(), rb);
    EXPECT_EQ(rootCol->attachedRigidbody(), rb);
    EXPECT_EQ(looseCol->attachedRigidbody(), nullptr);
    auto* inner = mid->addComponent<Rigidbody>();
    // A body added between the leaf and the root takes the leaf over at once, without a frame in
    // between.
    EXPECT_EQ(leafCol->attachedRigidbody(), inner);
    // Removing the inner body hands the leaf back to the outer one (a compound part again).
    engine.destroy(inner);
    frames(1);
    EXPECT_EQ(leafCol->attachedRigidbody(), rb);
    RaycastHit hit;
    // The leaf's box and the root's sphere both sit at the origin. Whichever the ray meets, the
    // hit must name the outer body.
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_EQ(hit.rigidbody, rb);

    // The answer is kept between calls: it must follow bodies switched off and on (a disabled
    // body is still the collider's, as is one on an inactive object), reparenting, and bodies
    // added and destroyed.
    rb->setEnabled(false);
    frames(1);
    EXPECT_EQ(leafCol->attachedRigidbody(), rb);
    EXPECT_EQ(rootCol->attachedRigidbody(), rb);
    rb->setEnabled(true);
    frames(1);
    EXPECT_EQ(leafCol->attachedRigidbody(), rb);
    // Reparenting must show in the very next call; no frame is run before the check.
    leaf->setParent(loose);
    EXPECT_EQ(leafCol->attachedRigidbody(), nullptr);
    GameObject* holder = engine.activeScene().createObject("Holder", root);
    // Switched off before the body is added, so that body starts out on an inactive object and
    // must still be found.
    holder->setActive(false);
    auto* held = holder->addComponent<Rigidbody>();
    leaf->setParent(holder);
    EXPECT_EQ(leafCol->attachedRigidbody(), held);
    // Mid lost its own body earlier, so the search has to go on past it to the root.
    leaf->setParent(mid, false);
    EXPECT_EQ(leafCol->attachedRigidbody(), rb);
    auto* looseBody = loose->addComponent<Rigidbody>();
    EXPECT_EQ(looseCol->attachedRigidbody(), looseBody);
    engine.destroy(looseBody);
    frames(1);
    EXPECT_EQ(looseCol->attachedRigidbody(), nullptr);
    engine.destroy(rb);
    frames(1);
    // No ancestor of the leaf has a body any more, so a remembered pointer to the destroyed one
    // must not come back.
    EXPECT_EQ(leafCol->attachedRigidbody(), nullptr);
    EXPECT_EQ(rootCol->attachedRigidbody(), nullptr);
}

// The shapes stand in a row along x, 10 apart, above a floor at y = 0. A downward ray at a chosen
// x therefore meets one shape first and has the floor behind it when that shape is filtered out.
TEST_F(Colliders, RaycastsFindTheNearestShapeAndHonourTheirFilters) {
    GameObject* floor = engine.createObject("Floor");
    // With this index order the cross product of each triangle's first two edges points along +y,
    // the normal expected of the floor.
    floor->addComponent<MeshCollider>()->setMesh({{-100, 0, -50}, {100, 0, -50}, {100, 0, 50}, {-100, 0, 50}},
                                                 {0, 2, 1, 0, 3, 2});
    box("Box", {0, 1, 0}, {2, 2, 2}, false);
    ball("Sphere", {10, 3, 0}, 1, false);
    GameObject* cap = engine.createObject("Capsule");
    cap->transform().setPosition({20, 2, 0});
    cap->addComponent<CapsuleCollider>();  // y axis, height 2: top at 3
    GameObject* high = box("OnLayer5", {30, 4, 0}, {2, 2, 2}, false);
    high->getComponent<Collider>()->layer = 5;
    trigger("Zone", {40, 2, 0}, {2, 2, 2});
    // A two-part body: the ray must name the part it hits.
    GameObject* car = engine.createObject("Car");
    car->transform().setPosition({50, 1, 0});
    car->addComponent<Rigidbody>()->setKinematic(true);
    // The parts span x 48.5 to 49.5 and 50.5 to 51.5. The ray at 50.8 can meet only the right one,
    // whose top at y = 1.5 gives the distance 8.5.
    for (float x : {-1.0f, 1.0f}) {
        GameObject* part = engine.activeScene().createObject(x < 0 ? "Left" : "Right", car);
        part->transform().setLocalPosition({x, 0, 0});
        part->addComponent<BoxCollider>()->setSize({1, 1, 1});
    }

    struct Case {
        const char* what;
        RaycastQuery q;
        const char* expectName;  // nullptr: no hit
        float distance;
        Vec3 normal;
    };
    // Rays start at y = 10, so the expected distance is 10 minus the height of the surface: 8 for
    // the box top at 2, 6 for the sphere top at 4. With a reach of 7.5 the ray ends at y = 2.5,
    // just above the box.
    auto down = [](float x, float maxDist = 100, LayerMask mask = kAllLayers, bool triggers = false) {
        RaycastQuery q;
        q.origin = {x, 10, 0};
        q.direction = {0, -2, 0};  // length does not matter
        q.maxDistance = maxDist;
        q.layerMask = mask;
        q.hitTriggers = triggers;
        return q;
    };
    RaycastQuery sideways;
    // From x = -10 to the box's left face at x = -1 is 9.
    sideways.origin = {-10, 1, 0};
    sideways.direction = {1, 0, 0};
    sideways.maxDistance = 100;
    Case cases[] = {
        {"box top", down(0), "Box", 8, {0, 1, 0}},
        {"sphere top", down(10), "Sphere", 6, {0, 1, 0}},
        {"capsule top", down(20), "Capsule", 7, {0, 1, 0}},
        {"mesh floor", down(5), "Floor", 10, {0, 1, 0}},
        {"too short", down(0, 7.5f), nullptr, 0, {}},
        {"layer in mask", down(30, 100, layerBit(5)), "OnLayer5", 5, {0, 1, 0}},
        {"layer masked out: the floor behind", down(30, 100, ~layerBit(5)), "Floor", 10, {0, 1, 0}},
        {"triggers skipped", down(40), "Floor", 10, {0, 1, 0}},
        {"triggers asked for", down(40, 100, kAllLayers, true), "Zone", 7, {0, 1, 0}},
        {"compound part", down(50.8f), "Right", 8.5f, {0, 1, 0}},
        {"from the side", sideways, "Box", 9, {-1, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = world().raycast(c.q, hit);
        if (!c.expectName) {
            EXPECT_FALSE(got);
            continue;
        }
        // Stops the test on a miss, because the checks below read the hit.
        ASSERT_TRUE(got);
        EXPECT_EQ(hit.gameObject()->name(), c.expectName);
        EXPECT_NEAR(hit.distance, c.distance, 0.02f);
        expectNear(hit.normal, c.normal, 0.02f);
        // The direction must be normalised first: (0, -2, 0) times a distance of 8 would land at y
        // = -6 instead of 2.
        expectNear(hit.point, c.q.origin + c.q.direction.normalized() * hit.distance, 1e-3f);
    }
    // A body's own colliders can be ignored (a car's wheel rays).
    RaycastQuery q = down(50.8f);
    // The same ray hit the right part in the table; with the car's body ignored it must go on to
    // the floor.
    q.ignoreBody = car->getComponent<Rigidbody>();
    RaycastHit hit;
    ASSERT_TRUE(world().raycast(q, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Floor");
    // Nonsense queries miss quietly.
    EXPECT_FALSE(world().raycast({0, 10, 0}, Vec3::zero(), 10, hit));
    EXPECT_FALSE(world().raycast({0, 10, 0}, Vec3::down(), -1, hit));
    // NaN makes every ordered comparison false, so a plain test for a negative distance would let
    // it through.
    EXPECT_FALSE(world().raycast({0, 10, 0}, Vec3::down(), std::nanf(""), hit));
}

TEST_F(Colliders, RaysLandExactlyOnLargeShapes) {
    // Wheels stand on rays: a few centimetres of error make a car bounce on flat ground.
    ground("Plane", 2000);
    // With its centre at y = -1000 and a radius of 1000, the top of the sphere is at y = 0.
    GameObject* big = ball("Planet", {0, -1000, 3000}, 1000, false);
    for (float x : {-700.0f, -3.1f, 0.0f, 0.37f, 250.0f, 999.0f}) {
        SCOPED_TRACE(x);
        RaycastHit hit;
        ASSERT_TRUE(world().raycast({x, 0.7f, x * 0.5f}, Vec3::down(), 1, hit));
        EXPECT_NEAR(hit.distance, 0.7f, 1e-3f);
        // Scaling x by 0.01 keeps the ray within 10 of the top, where the surface is still in
        // reach of a ray of length 1.
        ASSERT_TRUE(world().raycast({x * 0.01f, 0.5f, 3000}, Vec3::down(), 1, hit));
        EXPECT_EQ(hit.gameObject(), big);
        // Height of the sphere at that x. For x = 999 the offset is 9.99 and the surface lies
        // about 0.05 below the top.
        EXPECT_NEAR(hit.point.y, std::sqrt(1000.0f * 1000.0f - x * 0.01f * x * 0.01f) - 1000.0f, 2e-3f);
    }
}

// A refused mesh must leave a message, give rays nothing to hit and not disturb later steps.
TEST_F(Colliders, BrokenMeshesAreRefusedWithAMessage) {
    struct Case { const char* what; std::vector<Vec3> v; std::vector<int> i; bool convex; const char* message; };
    const Case cases[] = {
        {"index past the end", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, false, "outside the 3 vertices"},
        {"half a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, false, "whole triangles"},
        {"negative index", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, -2}, false, "outside"},
        {"convex with too few points", {{0, 0, 0}, {1, 0, 0}}, {}, true, "at least 4 vertices"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        log::Capture cap;
        GameObject* o = engine.createObject("Bad");
        auto* m = o->addComponent<MeshCollider>();
        m->setConvex(c.convex);
        m->setMesh(c.v, c.i);
        EXPECT_TRUE(cap.contains(c.message));
        RaycastHit hit;
        // The point (0.2, 0.2) lies inside the triangle the first three cases describe, so a mesh
        // accepted by mistake would be hit.
        EXPECT_FALSE(world().raycast({0.2f, 5, 0.2f}, Vec3::down(), 10, hit));
        frames(2);  // and the world steps on
        // Removed at once, so that the next case casts its ray through an empty spot.
        engine.destroyImmediate(o);
    }
}

// Each edit is followed directly by a raycast, without a frame, so the query itself must see the
// new shape. The edits add up: every distance depends on the ones before.
TEST_F(Colliders, ShapeChangesTakeEffectInTheWorld) {
    GameObject* o = box("Box", {0, 0, 0}, {1, 1, 1}, false);
    auto* b = o->getComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // The height of 4 puts the top at 2, so the ray from 10 travels 8.
    b->setSize({1, 4, 1});
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    o->transform().setLocalScale({1, 2, 1});  // scale counts too
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);
    // The half height is now 4 and the centre sits at 2, which puts the top at 6.
    b->setCenter({0, 1, 0});  // local units: two world units up
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}
