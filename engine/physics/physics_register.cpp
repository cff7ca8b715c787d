/*
 * Publishes the physics components to the type registry under string names, so that generic code
 * can read and write their properties without knowing the classes. Most entries pair a getter with
 * the component's own setter, so a value written by name takes the same route as one set from
 * code. The order of entries matters where one setter undoes the effect of another, as with the
 * automatic mass properties. Collider is registered ahead of the shapes that name it as their
 * base, and the shapes add just their own dimensions.
 */
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng {

void registerPhysicsTypes() {
    // maxAngularVelocity is bound as a bare field because writeBack() reads it afresh for every
    // active body; a new value needs no rebuild.
    registerType<Rigidbody>("Rigidbody")
        .property<float>("mass", [](const Rigidbody& b) { return b.mass(); }, [](Rigidbody& b, float v) { b.setMass(v); })
        .property<float>("drag", [](const Rigidbody& b) { return b.drag(); }, [](Rigidbody& b, float v) { b.setDrag(v); })
        .property<float>("angularDrag", [](const Rigidbody& b) { return b.angularDrag(); },
                         [](Rigidbody& b, float v) { b.setAngularDrag(v); })
        .property<bool>("useGravity", [](const Rigidbody& b) { return b.useGravity(); },
                        [](Rigidbody& b, bool v) { b.setUseGravity(v); })
        .property<bool>("isKinematic", [](const Rigidbody& b) { return b.isKinematic(); },
                        [](Rigidbody& b, bool v) { b.setKinematic(v); })
        .property<bool>("continuousCollision", [](const Rigidbody& b) { return b.continuousCollision(); },
                        [](Rigidbody& b, bool v) { b.setContinuousCollision(v); })
        .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        // A set value turns the automatic one off; "automatic..." after it turns it back on, so a
        // copy of an automatic body stays automatic.
        .property<Vec3>("centerOfMass", [](const Rigidbody& b) { return b.centerOfMass(); },
                        [](Rigidbody& b, const Vec3& v) { b.setCenterOfMass(v); })
        .property<bool>("automaticCenterOfMass", [](const Rigidbody& b) { return b.automaticCenterOfMass(); },
                        [](Rigidbody& b, bool v) {
                            // False does nothing, since writing centerOfMass just before has
                            // already switched the automatic mode off. A copied body with a centre
                            // set by hand at (0, -0.5, 0) therefore keeps it, while true discards
                            // the copied value and computes one again.
                            if (v) b.resetCenterOfMass();
                        })
        .property<Vec3>("inertiaTensor", [](const Rigidbody& b) { return b.inertiaTensor(); },
                        [](Rigidbody& b, const Vec3& v) {
                            // A tensor with a zero or negative component is ignored, so writing
                            // (1, 0, 1) leaves the body's value and its automatic mode as they
                            // were.
                            if (v.x > 0 && v.y > 0 && v.z > 0) b.setInertiaTensor(v);
                        })
        .property<bool>("automaticInertiaTensor", [](const Rigidbody& b) { return b.autoInertia_; },
                        [](Rigidbody& b, bool v) {
                            // Must come after inertiaTensor for the same reason as with the centre
                            // of mass: the tensor is written first, then true hands it back to
                            // automatic calculation.
                            if (v) b.resetInertiaTensor();
                        })
        .property<Vec3>("velocity", [](const Rigidbody& b) { return b.velocity(); },
                        [](Rigidbody& b, const Vec3& v) { b.setVelocity(v); })
        .property<Vec3>("angularVelocity", [](const Rigidbody& b) { return b.angularVelocity(); },
                        [](Rigidbody& b, const Vec3& v) { b.setAngularVelocity(v); })
        .action("wakeUp", &Rigidbody::wakeUp)
        .action("sleep", &Rigidbody::sleep);

    // layer is a bare field, as placing a collider in the simulation never reads it; the other
    // properties use setters because they alter the shape, its position or its material.
    registerType<Collider>("Collider")
        .property<bool>("isTrigger", [](const Collider& c) { return c.isTrigger(); }, [](Collider& c, bool v) { c.setTrigger(v); })
        .property<Vec3>("center", [](const Collider& c) { return c.center(); }, [](Collider& c, const Vec3& v) { c.setCenter(v); })
        .property<float>("friction", [](const Collider& c) { return c.friction(); }, [](Collider& c, float v) { c.setFriction(v); })
        .property<float>("bounciness", [](const Collider& c) { return c.bounciness(); },
                         [](Collider& c, float v) { c.setBounciness(v); })
        .field("layer", &Collider::layer);

    registerType<BoxCollider>("BoxCollider")
        .base<Collider>()
        .property<Vec3>("size", [](const BoxCollider& c) { return c.size(); }, [](BoxCollider& c, const Vec3& v) { c.setSize(v); });
    registerType<SphereCollider>("SphereCollider")
        .base<Collider>()
        .property<float>("radius", [](const SphereCollider& c) { return c.radius(); },
                         [](SphereCollider& c, float v) { c.setRadius(v); });
    // Direction is an axis number, 0 to 2. Height includes both caps, so the default height of 2
    // with radius 0.5 leaves a straight section of 1.
    registerType<CapsuleCollider>("CapsuleCollider")
        .base<Collider>()
        .property<float>("radius", [](const CapsuleCollider& c) { return c.radius(); },
                         [](CapsuleCollider& c, float v) { c.setRadius(v); })
        .property<float>("height", [](const CapsuleCollider& c) { return c.height(); },
                         [](CapsuleCollider& c, float v) { c.setHeight(v); })
        .property<int>("direction", [](const CapsuleCollider& c) { return c.direction(); },
                       [](CapsuleCollider& c, int v) { c.setDirection(v); });
    // The two lists are separate properties, so while they are written one by one, new vertices
    // can stand beside old indices. The convex flag decides isConcave(), and with it whether the
    // mesh may join a body's compound shape or has to stay static.
    registerType<MeshCollider>("MeshCollider")
        .base<Collider>()
        .property<std::vector<Vec3>>("vertices", [](const MeshCollider& c) { return c.vertices(); },
                                     [](MeshCollider& c, const std::vector<Vec3>& v) { c.setVertices(v); })
        .property<std::vector<int>>("indices", [](const MeshCollider& c) { return c.indices(); },
                                    [](MeshCollider& c, const std::vector<int>& v) { c.setIndices(v); })
        .property<bool>("convex", [](const MeshCollider& c) { return c.convex(); }, [](MeshCollider& c, bool v) { c.setConvex(v); });
}

}  // namespace eng
