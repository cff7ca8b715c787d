// The component registry: fields by name, actions, named messages and class-level values.
#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace eng;
using namespace enginetest;

namespace {
struct Registry_ : ::testing::Test, EngineFixture {};

struct Waypoint {
    Vec3 position;
    std::vector<float> speeds;
    int weight = 0;
};
}  // namespace
// Registered at global scope, outside the unnamed namespace, and ahead of Route, which holds a
// list of these records.
ENG_RECORD(Waypoint);

namespace {
class Route : public Component {
public:
    std::vector<Waypoint> points;
    std::vector<Ref<GameObject>> markers;
    // The numbers follow the order written here: Loop is 0, PingPong 1 and Once 2. The names given
    // when the field is registered must keep the same order, since a write by name passes the
    // number.
    enum class Mode { Loop, PingPong, Once } mode = Mode::Loop;
    float speed = 1;
    void setSpeed(float s) { speed = s; }
    void follow(GameObject* o) { followed = o; }
    GameObject* followed = nullptr;
};
}  // namespace

TEST_F(Registry_, FieldsOfEveryKindReadAndWriteByName) {
    registerRecord<Waypoint>("Waypoint")
        .field("position", &Waypoint::position)
        .field("speeds", &Waypoint::speeds)
        .field("weight", &Waypoint::weight);
    registerType<Route>("Route")
        .field("points", &Route::points)
        .field("markers", &Route::markers)
        .field("mode", &Route::mode, {"Loop", "PingPong", "Once"})
        .field("speed", &Route::speed)
        .action("setSpeed", &Route::setSpeed)
        .action("follow", &Route::follow);

    GameObject* o = engine.createObject("O");
    Recorder* r = recorder(o, "r");
    GameObject* other = engine.createObject("Other");
    Recorder* otherRec = recorder(other, "other");

    struct Case { const char* field; Value value; };
    // Each value has the kind its field is expected to read back as. That is why recorderRef is
    // given as a reference to a Component: reading it back yields that general kind, not one for
    // Recorder.
    const Case cases[] = {
        {"intField", Value(42)},
        {"floatField", Value(2.5f)},
        {"boolField", Value(true)},
        {"textField", Value("héllo \"quoted\"")},
        {"vecField", Value(Vec3{1, 2, 3})},
        {"quatField", Value(Quat::euler(10, 20, 30))},
        {"colorField", Value(Color{0.1f, 0.2f, 0.3f, 0.4f})},
        {"listField", Value(ValueList{Value(1), Value(2)})},
        {"objectRef", Value(Ref<GameObject>(other))},
        {"recorderRef", Value(Ref<Component>(otherRec))},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string err;
        ASSERT_TRUE(setField(*r, c.field, c.value, &err)) << err;
        Value back;
        ASSERT_TRUE(getField(*r, c.field, back));
        // Compares only which kind of value came back, not its content. The checks on r after the
        // loop look at the content of four of the fields.
        EXPECT_EQ(back.v.index(), c.value.v.index());
    }
    EXPECT_EQ(r->intField, 42);
    EXPECT_EQ(r->textField, "héllo \"quoted\"");
    EXPECT_EQ(r->listField, (std::vector<int>{1, 2}));
    EXPECT_EQ(r->recorderRef.get(), otherRec);
    // A reference given as an object resolves to its component of the field's type.
    ASSERT_TRUE(setField(*r, "recorderRef", Value(Ref<GameObject>(o))));
    // The object passed in is o, whose Recorder is r, so the reference moves from otherRec to r.
    EXPECT_EQ(r->recorderRef.get(), r);
    // Numbers convert; other mismatches are refused with a message and change nothing.
    EXPECT_TRUE(setField(*r, "floatField", Value(3)));
    EXPECT_FLOAT_EQ(r->floatField, 3.0f);
    std::string err;
    // Neither a fraction nor a text of digits counts as an int: 1.5 is not rounded and "7" is not
    // parsed. The field keeps the 42 written in the loop.
    EXPECT_FALSE(setField(*r, "intField", Value(1.5f), &err));
    EXPECT_FALSE(setField(*r, "intField", Value("7"), &err));
    EXPECT_NE(err.find("expects int"), std::string::npos);
    EXPECT_EQ(r->intField, 42);
    EXPECT_FALSE(setField(*r, "nope", Value(1), &err));
    EXPECT_NE(err.find("no field 'nope'"), std::string::npos);
    // "Bare" has no Recorder, so there is no component for the reference to resolve to and the
    // write is refused.
    EXPECT_FALSE(setField(*r, "recorderRef", Value(Ref<GameObject>(engine.createObject("Bare")))));

    // Lists of records and enums.
    auto* route = o->addComponent<Route>();
    // The weight is left out on purpose: a record may name only some of its fields and still be
    // accepted.
    RecordValue wp{"Waypoint", {{"position", Value(Vec3{1, 0, 0})}, {"speeds", Value(ValueList{Value(1.5f)})}}};
    ASSERT_TRUE(setField(*route, "points", Value(ValueList{Value(wp), Value(wp)})));
    ASSERT_EQ(route->points.size(), 2u);
    // Looks at the second element here and the first below, so a conversion that stops after one
    // element would show.
    EXPECT_EQ(route->points[1].position, (Vec3{1, 0, 0}));
    EXPECT_EQ(route->points[0].speeds, (std::vector<float>{1.5f}));
    // "height" is not a field of Waypoint. One bad record refuses the whole list, and the two
    // points written before stay in place.
    RecordValue bad{"Waypoint", {{"height", Value(1)}}};
    EXPECT_FALSE(setField(*route, "points", Value(ValueList{Value(bad)})));
    EXPECT_EQ(route->points.size(), 2u);
    // Enums are written as their number, so 2 selects Once.
    ASSERT_TRUE(setField(*route, "mode", Value(2)));
    EXPECT_EQ(route->mode, Route::Mode::Once);
    EXPECT_EQ(registry().find("Route")->field("mode")->type.enumNames.size(), 3u);

    // Engine types are registered too.
    ASSERT_TRUE(setField(o->transform(), "localPosition", Value(Vec3{0, 5, 0})));
    // The object was created without a parent, so its local and world positions are the same.
    EXPECT_EQ(o->transform().position(), (Vec3{0, 5, 0}));
}

TEST_F(Registry_, NamedMessagesCallActionsOnEveryComponentThatHasThem) {
    registerType<Route>("Route").action("setSpeed", &Route::setSpeed).action("follow", &Route::follow);
    GameObject* o = engine.createObject("O");
    Recorder* a = recorder(o, "a");
    Recorder* b = recorder(o, "b");
    auto* route = o->addComponent<Route>();
    // The result counts the components that took the message: both Recorders have a "ping" action,
    // Route has none, which gives 2.
    EXPECT_EQ(o->sendMessage("ping"), 2);
    EXPECT_EQ(a->pings, 1);
    EXPECT_EQ(b->pings, 1);
    EXPECT_EQ(o->sendMessage("unknownMessage"), 0);  // nothing, no error
    EXPECT_EQ(o->sendMessage("say", Value("hi")), 2);
    EXPECT_EQ(a->lastText, "hi");
    // Route alone registers "setSpeed", so the count is 1.
    EXPECT_EQ(o->sendMessage("setSpeed", Value(4)), 1);  // int to a float argument
    EXPECT_FLOAT_EQ(route->speed, 4.0f);
    GameObject* target = engine.createObject("T");
    o->sendMessage("follow", Value(Ref<GameObject>(target)));
    EXPECT_EQ(route->followed, target);
    log::Capture cap;
    // Both Recorders have "say", but a refused call is not counted, so the result is 0 rather than
    // 2.
    EXPECT_EQ(o->sendMessage("say", Value(3)), 0);  // wrong argument kind: refused and logged
    EXPECT_TRUE(cap.contains("expects string"));
    // Addresses one component instead of the whole object, and so answers yes or no instead of a
    // count.
    EXPECT_TRUE(callAction(*a, "add", Value(5)));
    EXPECT_EQ(a->intField, 5);
    EXPECT_FALSE(callAction(*a, "missing"));
}

TEST_F(Registry_, ClassLevelValuesResetToTheirStartValues) {
    // Must come before the registration below, which takes the member's current value as its start
    // value. The fixture has already registered the type once, with whatever the member held then.
    Recorder::instances = 0;
    Recorder::registerType();  // records 0 as the start value
    Recorder::instances = 9;
    const FieldInfo* f = registry().find("Recorder")->staticField("instances");
    ASSERT_NE(f, nullptr);
    // A class-level value belongs to no object, so the getter is given null. It reads the live 9,
    // not the recorded 0.
    EXPECT_EQ(*f->get(nullptr).as<int>(), 9);
    registry().resetStatics();
    EXPECT_EQ(Recorder::instances, 0);
}
