// Objects, hierarchy, transforms, components, instantiate and destroy.
#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace eng;
using namespace enginetest;

namespace {
// googletest constructs a new instance for each test, so the EngineFixture base is built afresh as
// well.
struct Objects : ::testing::Test, EngineFixture {};

// Checks each axis on its own with an absolute tolerance, so a failure names the axis that is off.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(Objects, HierarchyActivationAndPaths) {
    GameObject* a = engine.createObject("A");
    GameObject* b = engine.activeScene().createObject("B", a);
    GameObject* c = engine.activeScene().createObject("C", b);
    EXPECT_EQ(c->path(), "A/B/C");
    EXPECT_EQ(a->findChild("B/C"), c);
    EXPECT_EQ(a->child(0), b);
    // An index past the last child yields null, so callers can probe without checking childCount
    // first.
    EXPECT_EQ(a->child(5), nullptr);
    EXPECT_EQ(c->root(), a);
    // Switching off b leaves c's own flag alone; only the combined state up the hierarchy changes,
    // which is why c comes back by itself when b does.
    b->setActive(false);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_EQ(engine.find("C"), nullptr);            // inactive objects are not found by name
    EXPECT_EQ(engine.findAnyByName("C"), c);
    b->setActive(true);
    EXPECT_EQ(engine.find("A/B/C"), c);
    // Children keep their order; reparenting keeps the world position by default.
    GameObject* d = engine.activeScene().createObject("D", a);
    EXPECT_EQ(d->siblingIndex(), 1);
    // The move carries the whole tree along, so c stands at x = 10 in the world before it changes
    // parent.
    a->transform().setPosition({10, 0, 0});
    c->setParent(d);
    expectNear(c->transform().position(), {10, 0, 0});
    EXPECT_EQ(d->child(0), c);
    EXPECT_EQ(b->childCount(), 0);
    c->setParent(c);  // refused, not a cycle
    EXPECT_EQ(c->parent(), d);
}

TEST_F(Objects, WorldAndLocalTransforms) {
    GameObject* parent = engine.createObject("P");
    GameObject* child = engine.activeScene().createObject("C", parent);
    parent->transform().setPosition({1, 2, 3});
    parent->transform().setRotation(Quat::euler(0, 90, 0));
    parent->transform().setLocalScale({2, 2, 2});
    child->transform().setLocalPosition({0, 0, 1});
    // Parent yaw 90 turns local +z into world +x; scale 2 doubles the offset.
    expectNear(child->transform().position(), {3, 2, 3});
    // The world offset from the parent is (0, 0, 4). Undoing the yaw of 90 turns it into (-4, 0,
    // 0), and dividing by the scale of 2 leaves -2 on local x.
    child->transform().setPosition({1, 2, 7});
    expectNear(child->transform().localPosition(), {-2, 0, 0});
    // The child has no rotation of its own yet, so its forward is the parent's.
    expectNear(child->transform().forward(), {1, 0, 0});
    // Euler angles come back in [0, 360).
    child->transform().setLocalEulerAngles({0, -90, 0});
    Vec3 e = child->transform().localEulerAngles();
    EXPECT_NEAR(e.y, 270.0f, 1e-3f);
    // The parent's 90 plus the local 270 makes 360, which has to be reported as 0: a value just
    // under 360 would miss the tolerance.
    Vec3 w = child->transform().eulerAngles();
    EXPECT_NEAR(w.y, 0.0f, 1e-3f);
    // Look-at points forward at the target.
    GameObject* eye = engine.createObject("Eye");
    // The eye sits at the origin, so this target lies directly behind it and needs a half turn.
    eye->transform().lookAt(Vec3{0, 0, -5});
    expectNear(eye->transform().forward(), {0, 0, -1});
    eye->transform().lookAt(Vec3{3, 0, 0});
    expectNear(eye->transform().forward(), {1, 0, 0});
}

TEST_F(Objects, ComponentLookupsAndRemoval) {
    GameObject* a = engine.createObject("A");
    GameObject* b = engine.activeScene().createObject("B", a);
    Recorder* rb = recorder(b, "b");
    // The plain lookup covers the object alone, while the InChildren form goes down the tree.
    EXPECT_EQ(a->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(a->getComponentInChildren<Recorder>(), rb);
    // The upward search begins with the object itself, so b's own transform is found before that
    // of its parent.
    EXPECT_EQ(b->getComponentInParent<Transform>(), &b->transform());
    EXPECT_EQ(b->getComponent("Recorder"), rb);
    EXPECT_EQ(&rb->gameObject(), b);
    b->setActive(false);
    // By default the search skips inactive children; passing true includes them.
    EXPECT_EQ(a->getComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(a->getComponentInChildren<Recorder>(true), rb);
    b->setActive(true);
    Ref<Recorder> ref(rb);
    // Only the component goes. Object b lives on and is queried again below.
    engine.destroy(rb);
    EXPECT_TRUE(ref);  // removal waits for the end of the frame
    frames(1);
    EXPECT_FALSE(ref);
    // The reference notices that its target is gone and reports stale, where a raw pointer such as
    // rb would now dangle.
    EXPECT_TRUE(ref.stale());
    EXPECT_EQ(b->getComponent<Recorder>(), nullptr);
    EXPECT_EQ(count("b.destroy"), 1);
}

TEST_F(Objects, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    GameObject* outside = engine.createObject("Outside");
    GameObject* tmpl = engine.createObject("Car");
    GameObject* wheel = engine.activeScene().createObject("Wheel", tmpl);
    Recorder* rootRec = recorder(tmpl, "root");
    Recorder* wheelRec = recorder(wheel, "wheel");
    rootRec->intField = 7;
    rootRec->listField = {1, 2, 3};
    // Both references point into the tree being copied, so the copy must refer to its own wheel
    // and that wheel's recorder. Leaving them as they are would tie the clone to the original car.
    rootRec->objectRef = wheel;      // inside the copied tree: follows the copy
    rootRec->recorderRef = wheelRec;
    wheelRec->objectRef = outside;   // outside: stays
    tmpl->setTag("Player");

    GameObject* copy = engine.instantiate(*tmpl, Vec3{5, 0, 0}, Quat::euler(0, 180, 0));
    EXPECT_EQ(copy->name(), "Car(Clone)");
    EXPECT_EQ(copy->child(0)->name(), "Wheel");
    EXPECT_EQ(copy->tag(), "Player");
    expectNear(copy->transform().position(), {5, 0, 0});
    auto* c = copy->getComponent<Recorder>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->intField, 7);
    EXPECT_EQ(c->listField, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c->objectRef.get(), copy->child(0));
    EXPECT_EQ(c->recorderRef.get(), copy->child(0)->getComponent<Recorder>());
    EXPECT_EQ(copy->child(0)->getComponent<Recorder>()->objectRef.get(), outside);
    // The copy woke at once; its start comes before its first update.
    EXPECT_EQ(count("root.awake"), 2);
    frames(1);
    // The label is copied with the other fields, so original and clone both log as "root". Neither
    // had started before, since no frame had run.
    EXPECT_EQ(count("root.start"), 2);
    EXPECT_LT(indexOf("root.start"), indexOf("root.update"));

    // This overload places the clone under the given parent, not beside the original wheel inside
    // the car.
    GameObject* under = engine.instantiate(*wheel, outside);
    EXPECT_EQ(under->parent(), outside);
    EXPECT_EQ(under->name(), "Wheel(Clone)");
}

TEST_F(Objects, TemplatesRunNoHooksUntilInstantiated) {
    auto tmpl = std::make_unique<GameObject>("Canvas");
    auto r = std::make_unique<Recorder>();
    r->label = "tmpl";
    tmpl->addComponent(std::move(r));
    // Ownership passes to the engine. The key "canvas" used for look-ups is separate from the
    // object's name "Canvas", from which the clone's name is built.
    engine.addTemplate("canvas", std::move(tmpl));
    frames(2);
    EXPECT_TRUE(journal().empty());
    GameObject* t = engine.loadTemplate("canvas");
    ASSERT_NE(t, nullptr);
    GameObject* copy = engine.instantiate(*t);
    EXPECT_EQ(copy->name(), "Canvas(Clone)");
    EXPECT_EQ(count("tmpl.awake"), 1);
    // The capture has to be in place before the failed look-up, which returns null and also logs
    // the name that was asked for.
    log::Capture cap;
    EXPECT_EQ(engine.loadTemplate("missing"), nullptr);
    EXPECT_TRUE(cap.contains("missing"));
}

TEST_F(Objects, DestroyIsDeferredDelayedOrImmediate) {
    GameObject* a = engine.createObject("A");
    GameObject* b = engine.createObject("B");
    GameObject* c = engine.createObject("C");
    recorder(a, "a");
    recorder(b, "b");
    recorder(c, "c");
    Ref<GameObject> ra(a), rb(b), rc(c);
    frames(1);
    engine.destroy(a);
    EXPECT_TRUE(ra);  // still there for the rest of the frame
    // The mark is set at once, so code running later in the frame can tell that the object is on
    // its way out.
    EXPECT_TRUE(a->destroying());
    engine.destroy(b, 0.5f);
    // Takes effect within the call, so the reference is already empty on the next line, with no
    // frame in between.
    engine.destroyImmediate(c);
    EXPECT_FALSE(rc);
    frames(1);
    EXPECT_FALSE(ra);
    EXPECT_EQ(count("a.disable"), 1);
    EXPECT_EQ(count("a.destroy"), 1);
    EXPECT_LT(indexOf("a.disable"), indexOf("a.destroy"));
    // With the frame above this makes 29 frames of 1/60 s.
    frames(28);  // 0.483 s of game time: not yet
    EXPECT_TRUE(rb);
    // Frame 30 lands on 0.5 s exactly, so one frame more keeps rounding from deciding the result.
    frames(2);
    EXPECT_FALSE(rb);
    // The delay counts game time: at time scale 0 it never comes.
    GameObject* d = engine.createObject("D");
    Ref<GameObject> rd(d);
    engine.destroy(d, 0.1f);
    engine.time().timeScale = 0;
    frames(60);
    EXPECT_TRUE(rd);
    engine.time().timeScale = 1;
    // Seven frames give 0.117 s, just past the delay of 0.1 s. The 60 frames at time scale 0 added
    // nothing to it.
    frames(7);
    EXPECT_FALSE(rd);
}

TEST_F(Objects, ObjectsMarkedToSurviveOutliveSceneLoads) {
    std::vector<BuildEntry> list;
    // Both lambdas capture i by value because the scenes are built after this loop has ended; a
    // reference would dangle.
    for (int i = 0; i < 2; ++i)
        list.push_back({i, "S" + std::to_string(i), [i](std::string&) {
                            return makeCodeScene([i](Scene& s) { s.createObject("InScene" + std::to_string(i)); });
                        }});
    ASSERT_TRUE(engine.setBuildList(std::move(list)));
    // The first scene is opened directly, without running a frame, so that InScene0 exists for the
    // look-up below.
    ASSERT_TRUE(engine.openSceneNow(*engine.findBuildEntry(0)));
    GameObject* keeper = engine.createObject("Keeper");
    GameObject* keeperChild = engine.activeScene().createObject("KeeperChild", keeper);
    recorder(keeper, "keeper");
    engine.dontDestroyOnLoad(keeperChild);  // the whole root survives
    Ref<GameObject> inScene(engine.find("InScene0"));
    // This only requests the switch, which happens at the end of the next frame.
    engine.loadScene("S1");
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "S1");
    EXPECT_FALSE(inScene);
    EXPECT_EQ(engine.find("Keeper"), keeper);
    // The call named the child, yet its root is what moved to the persistent scene. The same
    // object is kept, so its destroy hook must not have run.
    EXPECT_EQ(keeper->scene(), &engine.persistentScene());
    EXPECT_EQ(count("keeper.destroy"), 0);
    EXPECT_NE(engine.find("InScene1"), nullptr);
}
