/*
 * Mirrors collider and body components in a Bullet world, steps it, and copies the results back.
 * Every component in the simulation has a record, reached through its raw proxy_ pointer, which
 * must be cleared before the record goes. A solid, non-concave collider under a simulated body
 * becomes a child of that body's compound shape; other usable ones get a collision object of their
 * own. A step pulls in moved transforms, simulates, writes poses back and then delivers events.
 * Change stamps tell a script's moves from the world's own writes, so code that writes a transform
 * here has to record the new stamp.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/world_impl.hpp"


namespace eng {

using namespace physics_detail;

namespace {

}  // namespace

namespace physics_detail {

// Looks up the whole parent chain, so a wheel under a car that is being destroyed counts as dying
// too.
bool dying(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->destroying()) return true;
    return false;
}

// Shapes are built from positive sizes, so a mirrored object with scale (-2, 1, 1) gets the shape
// for (2, 1, 1).
Vec3 colliderScale(const Collider& c) {
    Vec3 s = c.transform().lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Scale moves the centre here but is otherwise absent from the result: ensureShape() has already
// built it into the shape, and a btTransform should hold rotation and position alone.
btTransform colliderWorldTransform(const Collider& c) {
    Transform& t = c.transform();
    Vec3 p = t.transformPoint(c.center());
    return btTransform(toBt(t.rotation()), toBt(p));
}

}  // namespace physics_detail

// ------------------------------------------------------------------ world lifetime

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(*this, engine)) {
    impl_->world->setGravity(toBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (only when its anchor was replaced) forget it.
    for (auto& c : impl_->colliders)
        if (Collider* col = c->ref.get()) col->proxy_ = nullptr;
    for (auto& b : impl_->bodies)
        if (Rigidbody* rb = b->ref.get()) rb->proxy_ = nullptr;
}

PhysicsWorld& PhysicsWorld::ensure(Engine& engine) {
    // The engine owns its world: it goes when the engine is torn down, after the objects.
    if (PhysicsWorld* w = engine.findSystem<PhysicsWorld>()) return *w;
    return static_cast<PhysicsWorld&>(engine.ownSystem(std::unique_ptr<PhysicsWorld>(new PhysicsWorld(engine))));
}

PhysicsWorld& PhysicsWorld::current() { return ensure(Engine::current()); }

// Unlike ensure(), this never creates a world; it returns nullptr when the engine has none.
PhysicsWorld* PhysicsWorld::find(Engine& engine) {
    return engine.findSystem<PhysicsWorld>();
}

PhysicsWorld::Impl::Impl(PhysicsWorld& s, Engine& e) : self(s), engine(&e) {
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms (about 4.4 MB,
    // every page written up front). Our levels keep a few dozen touching pairs; past the pool
    // Bullet takes more from the heap, so a small pool only saves memory.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // A moving object's broad-phase box is stretched ahead along its motion, so a car needs its
    // box re-inserted every few steps rather than every step.
    broadphase->m_prediction = 0.5f;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // Bullet keeps raw pointers to the four parts built above, so they have to outlive the world.
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    // Only moving objects need their boxes refreshed each step; sync updates anything a script
    // moves.
    world->setForceUpdateAllAabbs(false);
    // Must be positive, because applyBodySettings() divides by it and may run before the first
    // step has supplied a real value.
    fixedDt = e.time().fixedDeltaTime > 0 ? e.time().fixedDeltaTime : 0.02f;
}

// Objects leave the world before they are freed, as it holds raw pointers to them. Bodies go
// before colliders because their compound shapes point at child shapes that the collider records
// own.
PhysicsWorld::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->rb) world->removeRigidBody(b->rb.get());
    for (auto& c : colliders)
        if (c->object) world->removeCollisionObject(c->object.get());
    bodies.clear();
    colliders.clear();
}

void PhysicsWorld::setGravity(const Vec3& g) {
    gravity_ = g;
    impl_->world->setGravity(toBt(g));
    for (auto& b : impl_->bodies)
        if (b->rb) b->rb->activate(true);
}

// ------------------------------------------------------------------ listeners

void PhysicsWorld::addStepListener(Component* owner, PhysicsStepListener* listener) {
    for (auto& l : impl_->listeners)
        if (l.listener == listener) return;
    // The Ref lets physicsStep() pass over a listener whose owning component is gone. Registering
    // the same listener again changes nothing, not even its owner.
    impl_->listeners.push_back({Ref<Component>(owner), listener});
}

void PhysicsWorld::removeStepListener(PhysicsStepListener* listener) {
    auto& v = impl_->listeners;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const ListenerEntry& e) { return e.listener == listener; }), v.end());
}

// ------------------------------------------------------------------ colliders

bool PhysicsWorld::Impl::ensureShape(ColliderProxy& p) {
    // Rebuilds the shape only when there is none or the scale differs. Replacing it frees the old
    // one, so the collider must be out of the world first, or its body removed and the compound
    // dropped as in rebuildBody(). False means the collider has no usable shape; the next call
    // tries again.
    Vec3 scale = colliderScale(*p.collider);
    if (p.shape && scale == p.shapeScale) return true;
    p.shape.reset(p.collider->createShape(scale));
    p.shapeScale = scale;
    return p.shape != nullptr;
}

void PhysicsWorld::addCollider(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->ref.reset(&c);
    // The id is given once and kept when the collider leaves and comes back, so its place among a
    // body's children stays the same.
    if (c.physicsId() == 0) c.setPhysicsId(impl_->nextColliderId++);
    p->id = c.physicsId();
    c.proxy_ = p.get();
    ColliderProxy& ref = *p;
    impl_->colliders.push_back(std::move(p));
    impl_->place(ref);
}

// Finds the nearest live Rigidbody on the object or above it, passing over the one in leaving.
// Without that, the colliders of a body being removed would find it again, as the component is
// still attached.
Rigidbody* PhysicsWorld::Impl::bodyFor(const Collider& c) const {
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        for (auto& comp : o->components())
            if (!comp->life().destroyed && comp.get() != leaving)
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) return rb;
    return nullptr;
}

// Chooses how the collider takes part: as a child of its body's compound, as a trigger, or as a
// static object. It expects a record that is not placed yet; callers run unplace() first when it
// may be.
void PhysicsWorld::Impl::place(ColliderProxy& p) {
    Collider& c = *p.collider;
    if (!ensureShape(p)) {
        p.mode = ColliderProxy::Mode::Static;
        p.owner = nullptr;
        return;  // unusable shape: stays out of the simulation (already logged)
    }
    Rigidbody* rb = bodyFor(c);
    auto* bp = rb ? static_cast<BodyProxy*>(rb->proxy_) : nullptr;
    p.owner = rb;
    p.stamp = c.transform().changeStamp();
    if (!c.isTrigger() && bp && !c.isConcave()) {
        p.mode = ColliderProxy::Mode::Child;
        p.body = bp;
        // Children stay sorted by id, so the first child, whose material the whole body uses, does
        // not depend on the order in which colliders were enabled.
        auto it = std::lower_bound(bp->children.begin(), bp->children.end(), &p,
                                   [](ColliderProxy* a, ColliderProxy* b) { return a->id < b->id; });
        bp->children.insert(it, &p);
        rebuildBody(*bp);
        return;
    }
    if (!c.isTrigger() && bp && c.isConcave())
        log::warn("MeshCollider on '", c.gameObject().name(),
                  "' is a concave mesh under a moving body; it stays static (set convex to move it)");
    p.body = nullptr;
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.get());
    p.object->setWorldTransform(colliderWorldTransform(c));
    p.object->setUserPointer(&p);
    p.object->setUserIndex(1);
    p.object->setFriction(c.friction());
    p.object->setRestitution(c.bounciness());
    // Bullet pairs two objects only if each one's mask contains the other's group, so a change to
    // one mask needs its counterpart elsewhere. A static collider and a fixed trigger do not list
    // each other, as neither moves; a static collider and a trigger under a body do.
    int group, mask;
    if (c.isTrigger()) {
        p.mode = ColliderProxy::Mode::Trigger;
        p.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet skips a pair when both sides are inactive. A trigger that never deactivates is
        // still tested against a body that has gone to sleep inside it.
        p.object->setActivationState(DISABLE_DEACTIVATION);
        if (rb) {
            group = kGroupTriggerMoving;
            mask = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTriggerStatic | kGroupTriggerMoving;
        } else {
            group = kGroupTriggerStatic;
            mask = kGroupDynamic | kGroupKinematic | kGroupTriggerMoving;
        }
    } else {
        p.mode = ColliderProxy::Mode::Static;
        p.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Marked as sleeping, so a pair made of this object and a sleeping body is skipped; an
        // awake body is enough to have the pair tested.
        p.object->setActivationState(ISLAND_SLEEPING);
        group = kGroupStatic;
        mask = kGroupDynamic | kGroupTriggerMoving;
    }
    world->addCollisionObject(p.object.get(), group, mask);
}

// Undoes place(). An object of its own leaves the world before it is freed; a compound child is
// taken off its body's list and the body is rebuilt without it. The shape is kept so that place()
// can use it again.
void PhysicsWorld::Impl::unplace(ColliderProxy& p) {
    if (p.object) {
        world->removeCollisionObject(p.object.get());
        p.object.reset();
    }
    if (p.mode == ColliderProxy::Mode::Child && p.body) {
        BodyProxy* bp = p.body;
        bp->children.erase(std::remove(bp->children.begin(), bp->children.end(), &p), bp->children.end());
        p.body = nullptr;
        p.childIndex = -1;
        rebuildBody(*bp);
    }
    p.mode = ColliderProxy::Mode::Static;
}

// Forgets the collider's pairs without an exit event: a pair missing from the stored set can't be
// found to have ended in the next step.
void PhysicsWorld::Impl::dropPairsOf(std::uint32_t id) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.first == id || it->first.second == id)
            it = pairs.erase(it);
        else
            ++it;
    }
}

// Unplacing comes before erasing, because erasing frees a shape that the world or a compound may
// still point to. With drop false the stored pairs survive, and the next step can still find them
// ended.
void PhysicsWorld::Impl::destroyCollider(Collider& c, bool drop) {
    auto* p = static_cast<ColliderProxy*>(c.proxy_);
    if (!p) return;
    unplace(*p);
    if (drop) dropPairsOf(p->id);
    c.proxy_ = nullptr;
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& u) { return u.get() == p; });
    if (it != colliders.end()) colliders.erase(it);
}

void PhysicsWorld::removeCollider(Collider& c) { impl_->destroyCollider(c, true); }

void PhysicsWorld::colliderChanged(Collider& c) {
    auto* p = static_cast<ColliderProxy*>(c.proxy_);
    if (!p) return;
    bool wasTrigger = p->mode == ColliderProxy::Mode::Trigger;
    impl_->unplace(*p);
    // Dropping the shape forces a new one; ensureShape() would otherwise keep it, seeing the same
    // scale although the dimensions may have changed.
    p->shape.reset();
    // A collider that turns into a trigger (or back) starts its overlaps afresh; a resized one
    // keeps them.
    if (wasTrigger != c.isTrigger()) impl_->dropPairsOf(p->id);
    impl_->place(*p);
}

// ------------------------------------------------------------------ bodies

btTransform PhysicsWorld::Impl::bodyWorldTransform(const BodyProxy& bp) const {
    // Bullet places a body by its centre of mass, not by its object's origin. An unrotated object
    // at (0, 1, 0) with its centre at (0, -0.5, 0) gives a Bullet origin of (0, 0.5, 0).
    // writeBack() does the reverse.
    Transform& t = bp.body->transform();
    Quat r = t.rotation();
    Vec3 p = t.position() + r * bp.com;
    return btTransform(toBt(r), toBt(p));
}

btTransform PhysicsWorld::Impl::childLocalTransform(const BodyProxy& bp, const Collider& c) const {
    // Takes the body's position and rotation out but not its scale: offsets stay in world units,
    // to match shapes that are built at world scale.
    Transform& bt = bp.body->transform();
    Quat inv = bt.rotation().inverse();
    Vec3 rel = inv * (c.transform().transformPoint(c.center()) - bt.position()) - bp.com;
    Quat rr = (inv * c.transform().rotation()).normalized();
    return btTransform(toBt(rr), toBt(rel));
}

// The newest change among the transforms from the collider up to, but without, the body's own.
// Moving the body leaves it as it was, and a collider on the body's own object gives 0.
std::uint64_t PhysicsWorld::Impl::chainStamp(const BodyProxy& bp, const Collider& c) {
    const Transform* top = &bp.body->transform();
    std::uint64_t s = 0;
    for (const Transform* t = &c.transform(); t && t != top; t = t->parent()) s = std::max(s, t->ownChangeStamp());
    return s;
}

void PhysicsWorld::addBody(Rigidbody& b) {
    if (b.proxy_) return;
    auto bp = std::make_unique<BodyProxy>();
    bp->body = &b;
    bp->ref.reset(&b);
    if (b.physicsId() == 0) b.setPhysicsId(impl_->nextBodyId++);
    bp->id = b.physicsId();
    b.proxy_ = bp.get();
    BodyProxy& ref = *bp;
    impl_->bodies.push_back(std::move(bp));
    impl_->rebuildBody(ref);
    // A new Bullet body starts at rest, so the velocities set before it existed are applied now.
    // They have to be in place before replaceSubtree(), where each joining collider rebuilds the
    // body and rebuildBody() carries the velocities of a non-kinematic one across.
    ref.rb->setLinearVelocity(toBt(b.pendingVelocity_));
    ref.rb->setAngularVelocity(toBt(b.pendingAngularVelocity_));
    // Colliders already in the world that belong to this body now join it.
    impl_->replaceSubtree(b.gameObject());
}

void PhysicsWorld::Impl::replaceSubtree(GameObject& root) {
    // Every collider below a body that came or went is placed afresh (compound child, static, or
    // a trigger that now follows a body). Structural changes are rare; this keeps them simple.
    for (Collider* c : root.getComponentsInChildren<Collider>(true)) {
        auto* p = static_cast<ColliderProxy*>(c->proxy_);
        if (!p) continue;
        unplace(*p);
        // Colliders that belong to a nearer body further down pass through here too and rejoin it,
        // since place() looks up the nearest one. Inactive or dying colliders stay unplaced but
        // keep their record.
        if (c->isActiveAndEnabled() && c->gameObject().activeInHierarchy() && !dying(c->gameObject())) place(*p);
    }
}

void PhysicsWorld::Impl::applyBodySettings(BodyProxy& bp) {
    Rigidbody& b = *bp.body;
    btRigidBody* rb = bp.rb.get();
    // Converts drag, which divides velocity by 1 + dt * drag each step, to Bullet's damping, the
    // fraction lost per second. With drag 1 and a step of 0.02, a step keeps 1 / 1.02 = 0.98; over
    // 50 steps that is 0.37, so damping is 0.63.
    auto damping = [&](float drag) {
        if (drag <= 0) return 0.0f;
        double keep = 1.0 / (1.0 + fixedDt * drag);
        return static_cast<float>(std::clamp(1.0 - std::pow(keep, 1.0 / fixedDt), 0.0, 1.0));
    };
    rb->setDamping(damping(b.drag()), damping(b.angularDrag()));
    rb->setSleepingThresholds(0.1f, 0.1f);
    if (b.continuousCollision() && !bp.children.empty()) {
        btVector3 lo, hi;
        bp.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        // The sweep is sized by the thinnest direction. Half extents of 1, 0.5 and 2 give 0.5,
        // hence sweeping once a step moves the body more than 0.25, with a sphere of radius 0.2.
        // The floor of 0.05 keeps a very flat body from getting values near zero.
        float smallest = std::max(0.05f, std::min({ext.x(), ext.y(), ext.z()}));
        rb->setCcdMotionThreshold(smallest * 0.5f);
        rb->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        // Bullet takes a zero threshold as continuous collision switched off.
        rb->setCcdMotionThreshold(0);
    }
}

// Replaces the Bullet body with a new one made from the current children and settings, keeping
// velocity and sleep for a non-kinematic body. The old body leaves the world and its compound is
// dropped first, so that child shapes can be replaced without anything pointing at them.
void PhysicsWorld::Impl::rebuildBody(BodyProxy& bp) {
    Rigidbody& b = *bp.body;
    btVector3 v(0, 0, 0), w(0, 0, 0);
    bool had = bp.rb != nullptr;
    bool wasSleeping = false;
    if (had) {
        v = bp.rb->getLinearVelocity();
        w = bp.rb->getAngularVelocity();
        wasSleeping = bp.rb->getActivationState() == ISLAND_SLEEPING;
        world->removeRigidBody(bp.rb.get());
        bp.rb.reset();
    }
    bp.compound.reset();
    bp.kinematic = b.isKinematic();

    // Centre of mass and inertia from the child shapes (volume-weighted) unless set by hand.
    Transform& bt = b.transform();
    Quat inv = bt.rotation().inverse();
    float totalVol = 0;
    Vec3 centroid{};
    struct ChildInfo { Vec3 pos; Quat rot; float vol; };
    std::vector<ChildInfo> infos;
    for (ColliderProxy* c : bp.children) {
        Collider& col = *c->collider;
        ensureShape(*c);
        ChildInfo ci;
        ci.pos = inv * (col.transform().transformPoint(col.center()) - bt.position());
        ci.rot = (inv * col.transform().rotation()).normalized();
        // The floor keeps the total above zero for flat shapes, so the mass shares further down
        // never divide by zero.
        ci.vol = std::max(1e-6f, col.volume(c->shapeScale));
        totalVol += ci.vol;
        centroid += ci.pos * ci.vol;
        infos.push_back(ci);
    }
    // Volume-weighted mean of the child centres: volume 3 at x = 0 and volume 1 at x = 4 put it at
    // x = 1.
    bp.com = b.autoCom_ ? (totalVol > 0 ? centroid / totalVol : Vec3{}) : b.comLocal_;
    b.comLocal_ = bp.com;

    float mass = std::max(1e-4f, b.mass());
    Vec3 inertia{};
    if (!b.autoInertia_) {
        inertia = b.inertia_;
    } else if (infos.empty()) {
        // No shape to derive inertia from, and Bullet reads zero inertia as unable to turn. A
        // tenth of the mass lets a bare body rotate.
        float i = mass * 0.1f;
        inertia = {i, i, i};
    } else {
        for (size_t i = 0; i < infos.size(); ++i) {
            // Mass is shared out by volume, so a child with a quarter of the total volume carries
            // a quarter of the mass.
            float m = mass * infos[i].vol / totalVol;
            btVector3 li;
            bp.children[i]->shape->calculateLocalInertia(m, li);
            // Rotate the child's principal moments into body axes (diagonal kept), then move them
            // to the centre of mass.
            btMatrix3x3 r(toBt(infos[i].rot));
            btMatrix3x3 d(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
            btMatrix3x3 ib = r * d * r.transpose();
            Vec3 o = infos[i].pos - bp.com;
            // The parallel axis rule: a part adds its mass times its squared distance from each
            // axis. A 2 kg part 3 m along x adds 18 to y and z, and nothing to x.
            inertia.x += ib[0][0] + m * (o.y * o.y + o.z * o.z);
            inertia.y += ib[1][1] + m * (o.x * o.x + o.z * o.z);
            inertia.z += ib[2][2] + m * (o.x * o.x + o.y * o.y);
        }
    }
    bp.inertia = inertia;
    if (b.autoInertia_) b.inertia_ = inertia;

    btCollisionShape* shape;
    if (bp.children.empty()) {
        if (!bp.empty) bp.empty = std::make_unique<btEmptyShape>();
        shape = bp.empty.get();
    } else {
        bp.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bp.children.size()));
        for (size_t i = 0; i < bp.children.size(); ++i) {
            ColliderProxy* c = bp.children[i];
            btTransform local(toBt(infos[i].rot), toBt(infos[i].pos - bp.com));
            bp.compound->addChildShape(local, c->shape.get());
            // updateChildTransform() in sync() needs this index, and resolve() relies on it
            // matching the position in children.
            c->childIndex = static_cast<int>(i);
            // Takes the place of the full stamp stored by place(). sync() compares a child by its
            // chain stamp, so storing the other kind would make it look moved.
            c->stamp = chainStamp(bp, *c->collider);
        }
        shape = bp.compound.get();
    }

    // Zero mass and inertia tell Bullet that forces don't move the body. There is no motion state,
    // so poses travel only through sync() and writeBack().
    btRigidBody::btRigidBodyConstructionInfo info(bp.kinematic ? 0.0f : mass, nullptr, shape,
                                                  bp.kinematic ? btVector3(0, 0, 0) : toBt(inertia));
    if (!bp.children.empty()) {
        info.m_friction = bp.children[0]->collider->friction();
        info.m_restitution = bp.children[0]->collider->bounciness();
    }
    bp.rb = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = bp.rb.get();
    rb->setUserPointer(&bp);
    rb->setUserIndex(2);
    rb->setWorldTransform(bodyWorldTransform(bp));
    // physicsStep() derives a kinematic body's velocity from the gap between this pose and the
    // world pose. Left at its default, it would read as a jump from the origin.
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    int group = kGroupDynamic, mask = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTriggerStatic | kGroupTriggerMoving;
    if (bp.kinematic) {
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setActivationState(DISABLE_DEACTIVATION);
        group = kGroupKinematic;
        mask = kGroupDynamic | kGroupTriggerStatic | kGroupTriggerMoving;
    }
    if (!b.useGravity() && !bp.kinematic) {
        // Set before the body is added, because addRigidBody() gives the world's gravity to a
        // dynamic body without this flag.
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    applyBodySettings(bp);
    world->addRigidBody(rb, group, mask);
    if (!bp.kinematic) {
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        // Puts a resting body back to sleep, so that changing a collider or setting does not wake
        // it by itself.
        if (wasSleeping && v.isZero() && w.isZero()) rb->setActivationState(ISLAND_SLEEPING);
    }
    // Recorded so that the next sync() does not take the pose used here for a move.
    bp.stamp = b.transform().changeStamp();
    bp.scale = b.transform().lossyScale();
}

void PhysicsWorld::Impl::destroyBody(Rigidbody& b) {
    auto* bp = static_cast<BodyProxy*>(b.proxy_);
    if (!bp) return;
    world->removeRigidBody(bp->rb.get());
    // The children are detached by hand, since unplace() would rebuild this body once for every
    // collider leaving it.
    std::vector<ColliderProxy*> kids = bp->children;
    for (ColliderProxy* c : kids) {
        c->body = nullptr;
        c->childIndex = -1;
        c->mode = ColliderProxy::Mode::Static;
    }
    bp->children.clear();
    b.proxy_ = nullptr;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& u) { return u.get() == bp; });
    // Keeps the record and its shapes alive until the function returns, by which time the
    // colliders have been placed again.
    std::unique_ptr<BodyProxy> owned;
    if (it != bodies.end()) {
        owned = std::move(*it);
        bodies.erase(it);
    }
    // Its colliders stay where they are: as static colliders, or joined to a body further up.
    leaving = &b;
    replaceSubtree(b.gameObject());
    leaving = nullptr;
}

void PhysicsWorld::removeBody(Rigidbody& b) { impl_->destroyBody(b); }

void PhysicsWorld::bodyChanged(Rigidbody& b) {
    if (auto* bp = static_cast<BodyProxy*>(b.proxy_)) impl_->rebuildBody(*bp);
}

// ------------------------------------------------------------------ the step

void PhysicsWorld::syncTransforms() { impl_->sync(); }

std::uint64_t PhysicsWorld::Impl::transformClock() { return Transform::latestChangeStamp(); }

void PhysicsWorld::Impl::sync() {
    // Objects being destroyed leave now, not at the end of the frame.
    for (size_t i = 0; i < bodies.size();) {
        Rigidbody* b = bodies[i]->ref.get();
        if (b && dying(b->gameObject())) {
            destroyBody(*b);
            continue;
        }
        ++i;
    }
    for (size_t i = 0; i < colliders.size();) {
        Collider* c = colliders[i]->ref.get();
        // Runs after the bodies are gone. Removing a dying body has already left its dying
        // colliders unplaced; this loop removes their records and stored pairs.
        if (c && dying(c->gameObject())) {
            destroyCollider(*c, true);
            continue;
        }
        ++i;
    }
    for (auto& up : bodies) {
        BodyProxy& bp = *up;
        Transform& t = bp.body->transform();
        std::uint64_t s = t.changeStamp();
        // writeBack() and rebuildBody() store the stamp left by their own work, so a difference
        // here means that something else moved the object or one of its parents.
        bool moved = s != bp.stamp;
        bool rescaled = false;
        if (moved) {
            Vec3 scale = t.lossyScale();
            rescaled = scale != bp.scale;
            bp.scale = scale;
            btTransform tr = bodyWorldTransform(bp);
            bp.rb->setWorldTransform(tr);
            // A dynamic body is teleported, so both poses jump together and it is woken. A
            // kinematic body keeps its old interpolation pose, from which physicsStep() works out
            // how fast it is moving.
            if (!bp.kinematic) {
                bp.rb->setInterpolationWorldTransform(tr);
                bp.rb->activate(true);
            }
        }
        // Child colliders moved or resized relative to the body. Moving the body as a whole
        // leaves them where they are on it; a rescaled body re-reads them all.
        bool rebuild = false;
        for (ColliderProxy* c : bp.children) {
            std::uint64_t cs = chainStamp(bp, *c->collider);
            if (cs == c->stamp && !rescaled) continue;
            // Scale is built into the shape, so a resized child needs the body rebuilt, which also
            // gives new mass properties.
            if (colliderScale(*c->collider) != c->shapeScale) {
                rebuild = true;
                break;
            }
            c->stamp = cs;
            btTransform local = childLocalTransform(bp, *c->collider);
            const btTransform& was = bp.compound->getChildTransform(c->childIndex);
            // Ignores rounding noise: 1e-10 is a squared length, so shifts under 0.00001 don't
            // count. The absolute value is needed because a quaternion and its negative are the
            // same rotation.
            if ((local.getOrigin() - was.getOrigin()).length2() < 1e-10f &&
                std::fabs(local.getRotation().dot(was.getRotation())) > 1.0f - 1e-7f)
                continue;
            // Moves the child within the compound only; centre of mass and inertia stay as
            // rebuildBody() last worked them out.
            bp.compound->updateChildTransform(c->childIndex, local, true);
            moved = true;
        }
        if (rebuild) {
            rebuildBody(bp);
        } else if (moved) {
            world->updateSingleAabb(bp.rb.get());
        }
        bp.stamp = t.changeStamp();
    }
    for (auto& up : colliders) {
        ColliderProxy& p = *up;
        if (!p.object) continue;
        std::uint64_t s = p.collider->transform().changeStamp();
        if (s == p.stamp) continue;
        p.stamp = s;
        if (colliderScale(*p.collider) != p.shapeScale) {
            // The object has to leave the world before place() replaces the shape it uses.
            unplace(p);
            place(p);
            continue;
        }
        p.object->setWorldTransform(colliderWorldTransform(*p.collider));
        world->updateSingleAabb(p.object.get());
    }
    syncedAt = transformClock();
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& up : bodies) {
        BodyProxy& bp = *up;
        if (bp.kinematic) continue;
        btRigidBody* rb = bp.rb.get();
        // A sleeping body has not moved, and writing its pose would mark the transform as changed
        // for nothing.
        if (!rb->isActive()) continue;
        Rigidbody& b = *bp.body;
        btVector3 w = rb->getAngularVelocity();
        float wl = w.length();
        // Scales the spin down without turning its axis: with a limit of 7, (0, 14, 0) becomes (0,
        // 7, 0).
        if (wl > b.maxAngularVelocity && wl > 0) rb->setAngularVelocity(w * (b.maxAngularVelocity / wl));
        const btTransform& tr = rb->getWorldTransform();
        Quat r = fromBt(tr.getRotation());
        // From the centre of mass back to the object's origin, the reverse of
        // bodyWorldTransform().
        Vec3 p = fromBt(tr.getOrigin()) - r * bp.com;
        Transform& t = b.transform();
        t.setPosition(p);
        t.setRotation(r);
        // The two writes above changed the stamp. Without storing it, the next sync() would treat
        // every simulated move as a teleport and keep the body awake.
        bp.stamp = t.changeStamp();
    }
}

void PhysicsWorld::physicsStep(float dt) {
    // Written this way round so that a NaN is turned away along with zero and negative steps.
    if (!(dt > 0)) return;
    Impl& m = *impl_;
    m.fixedDt = dt;
    stepping_ = true;
    m.sync();
    // A copy, because a listener may add or remove entries while it runs. One removed during this
    // pass is still called if its owner lives; one added waits for the next copy.
    std::vector<ListenerEntry> ls = m.listeners;
    for (auto& l : ls)
        if (l.owner) l.listener->prePhysicsStep(dt);
    for (auto& up : m.bodies) {
        BodyProxy& bp = *up;
        // Saved after the listeners and before the solver, which changes velocities on impact.
        // pointVelocityBefore() reads these values when events are built.
        bp.preVelocity = fromBt(bp.rb->getLinearVelocity());
        bp.preAngular = fromBt(bp.rb->getAngularVelocity());
        bp.preCom = fromBt(bp.rb->getCenterOfMassPosition());
        if (bp.kinematic) {
            // A kinematic body's velocity is its motion over the step that is about to run.
            btVector3 lv, av;
            // From the last simulated pose to the one a script has set: 0.1 m in a step of 0.02 s
            // gives 5 m/s. This is what lets a moving platform report a real impact speed.
            btTransformUtil::calculateVelocity(bp.rb->getInterpolationWorldTransform(), bp.rb->getWorldTransform(), dt,
                                               lv, av);
            bp.preVelocity = fromBt(lv);
            bp.preAngular = fromBt(av);
        }
    }
    // With zero substeps Bullet advances once by exactly dt, with no time carried over between
    // calls.
    m.world->stepSimulation(dt, 0, dt);
    ++steps_;
    // Comes before the listeners and events, so that their code sees the objects where this step
    // left them.
    m.writeBack();
    ls = m.listeners;
    for (auto& l : ls)
        if (l.owner) l.listener->postPhysicsStep(dt);
    m.collectAndDispatch();
    stepping_ = false;
}

}  // namespace eng
