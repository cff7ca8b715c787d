#pragma once
// A scene or template file after it was read and checked: plain data that names registered types
// and holds every field value already converted to the field's type. Making objects from it
// cannot fail, so the background loader does all the checking and the main thread only builds.
// A blueprint holds no live object and may be shared between threads once made.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace eng::data {

// Where a reference points inside its blueprint: a node, and one of its components or the
// object itself. node -1 is "none".
struct RefTarget {
    static constexpr int kObject = -1;
    static constexpr int kTransform = -2;
    int node = -1;
    int component = kObject;  // index into the node's components, kObject or kTransform
};

struct DataField;

struct DataValue {
    enum class Tag { Plain, ObjectRef, ComponentRef, List, Record };
    Tag tag = Tag::Plain;
    Value plain;  // bool, int, float, string, vectors, quaternion, colour: never a reference
    RefTarget ref;
    std::vector<DataValue> items;  // List
    std::string recordType;        // Record
    std::vector<DataField> fields;  // Record
};

struct DataField {
    std::string name;
    DataValue value;
};

struct ComponentSpec {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<DataField> fields;
};

struct NodeSpec {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    Vec3 position;
    Vec3 rotation;  // Euler angles, degrees
    Vec3 scale{1, 1, 1};
    int parent = -1;
    std::vector<int> children;
    std::vector<ComponentSpec> components;
};

class Blueprint {
public:
    std::vector<NodeSpec> nodes;
    std::vector<int> roots;

    // Makes every object as a root of `scene`, which must not be running yet (its objects wake
    // when the engine switches the scene in).
    void instantiate(Scene& scene) const;
    // Makes the tree of one root outside any scene: a template, which runs no hooks.
    std::unique_ptr<GameObject> buildDetached(int root) const;
    // The node at "A/B/C" from the roots ("#K" picks child or root number K), or -1.
    int findPath(const std::string& path) const;
    // The same below `from` ("" is `from` itself).
    int findRelative(int from, const std::string& path) const;

private:
    struct Built;
    std::unique_ptr<GameObject> buildNode(int index, Built& built) const;
    void applyFields(const Built& built) const;
};

}  // namespace eng::data
