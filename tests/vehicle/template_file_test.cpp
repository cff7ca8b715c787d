// The reference car as a template file holds exactly what the code factory builds.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/core/registry.hpp"
#include "engine/data/scene_loader.hpp"
#include "vehicle_support.hpp"

using namespace eng;
using namespace vehicletest;

namespace {

// A field value as text; references by their path below the template root.
std::string describe(const Value& v, const GameObject& root) {
    std::ostringstream os;
    auto pathOf = [&](const GameObject* o) {
        std::string p;
        // Climbs the parents, putting each name in front, until it meets the root or runs out. A
        // child A holding B gives <root>/A/B, while a null reference gives <outside> alone. Paths
        // are needed because the two cars are separate objects whose pointers never match.
        for (; o && o != &root; o = o->parent()) p = "/" + o->name() + p;
        return (o == &root ? "<root>" : "<outside>") + p;
    };
    if (auto* b = v.as<bool>()) os << (*b ? "true" : "false");
    else if (auto* i = v.as<int>()) os << *i;
    else if (auto* f = v.as<float>()) os << formatFloat(*f);
    else if (auto* s = v.as<std::string>()) os << '"' << *s << '"';
    else if (auto* v3 = v.as<Vec3>()) os << toString(*v3);
    else if (auto* o = v.as<Ref<GameObject>>()) os << pathOf(o->get());
    else if (auto* c = v.as<Ref<Component>>()) os << (c->get() ? pathOf(&c->get()->gameObject()) + ":" + c->get()->typeName() : "none");
    else if (auto* l = v.as<ValueList>()) {
        os << '[';
        // Elements recurse, so nested lists and references inside lists are written the same way;
        // two ints come out as [1,2,].
        for (auto& e : *l) os << describe(e, root) << ',';
        os << ']';
    } else if (v.empty()) os << "empty";
    else os << "<" << v.kindName() << ">";
    return os.str();
}

// Every object, transform, component type and registered field, in order.
std::vector<std::string> summary(const GameObject& root) {
    std::vector<std::string> out;
    // Held in a std::function so that the lambda can call itself for the children.
    std::function<void(const GameObject&, const std::string&)> walk = [&](const GameObject& o, const std::string& at) {
        Transform& t = o.transform();
        out.push_back(at + " pos " + toString(t.localPosition()) + " scale " + toString(t.localScale()));
        for (auto& c : o.components()) {
            // The transform is among the components too, and its line has already been written
            // above.
            if (c.get() == &t) continue;
            out.push_back(at + " component " + c->typeName() + (c->enabled() ? "" : " (off)"));
            for (const FieldInfo* f : c->typeInfo()->allFields())
                out.push_back(at + " " + c->typeName() + "." + f->name + " = " + describe(f->get(c.get()), root));
        }
        for (auto& ch : o.children()) walk(*ch, at + "/" + ch->name());
    };
    walk(root, root.name());
    return out;
}

}  // namespace

TEST(ReferenceCarFile, MatchesTheFactoryFieldForField) {
    Engine engine;
    // Done here because the fixture, which also registers the types, is not made until after the
    // file has been loaded.
    registerVehicleTypes();
    std::string text, error;
    const std::string path = std::string(STUNTLINE_SOURCE_DIR) + "/assets/scenes/templates/reference_car.json";
    ASSERT_TRUE(data::readTextFile(path, 1u << 20, text, error)) << error;
    // Fails every template lookup, so a file that places another template cannot load unnoticed.
    auto noTemplates = [](const std::string&, std::string&, std::string&, std::string& err) {
        err = "the reference car places no templates";
        return false;
    };
    auto bp = data::loadTemplateText(text, "reference_car.json", noTemplates, error);
    ASSERT_TRUE(bp) << error;
    std::unique_ptr<GameObject> fromFile = bp->buildDetached(0);
    std::unique_ptr<GameObject> fromCode = makeReferenceCar();
    auto a = summary(*fromFile), b = summary(*fromCode);
    // Stops the test on a mismatch, since the loop below indexes both lists by the length of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    // And it drives: a copy settles on its four wheels.
    DrivingFixture f;
    // The fixture already holds the factory's car as Reference Car, so the file's car gets its own
    // name. Ownership moves here, after the summary has been taken.
    f.engine.addTemplate("From File", std::move(fromFile));
    f.ground();
    VehicleController* v = f.car({0, 1, 0}, 0, "From File");
    f.settle();
    EXPECT_EQ(v->groundedWheels(), 4);
    EXPECT_NEAR(v->transform().position().y, 0.756f, 0.01f);
}
