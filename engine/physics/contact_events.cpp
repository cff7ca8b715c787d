// Contact collection after a step and event delivery (shared with the report* entry points).
#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/world_impl.hpp"

namespace eng {

using namespace physics_detail;

namespace {

// Manifold points further apart than this are near misses, not contacts.
constexpr float kTouchDistance = 0.01f;

enum class Event { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

// The active check covers the whole parent chain, and dying() covers an ancestor already marked
// for destruction, so an object on its way out hears nothing more.
bool canReceive(const GameObject& o) { return o.activeInHierarchy() && !dying(o); }

// The objects that hear about `self`: its own, and its body's when the body sits further up.
std::vector<Ref<GameObject>> receiversOf(Collider& self) {
    std::vector<Ref<GameObject>> out;
    // Refs rather than pointers, because a hook run for the first object may destroy the second.
    // The body's object is added only when it differs, so a collider beside its Rigidbody is told
    // once.
    out.emplace_back(&self.gameObject());
    if (Rigidbody* rb = self.attachedRigidbody())
        if (&rb->gameObject() != &self.gameObject()) out.emplace_back(&rb->gameObject());
    return out;
}

// Sends one event to one side of a pair, as seen by selfIn: otherIn is what it met, and contacts
// and relativeVelocity must already be oriented for selfIn. Trigger events pass nullptr for
// contacts.
void deliver(Event ev, Collider& selfIn, Collider& otherIn, const std::vector<ContactPoint>* contacts,
             const Vec3& relativeVelocity) {
    Ref<Collider> self(&selfIn), other(&otherIn);
    for (auto& objRef : receiversOf(selfIn)) {
        GameObject* obj = objRef.get();
        if (!obj || !canReceive(*obj)) continue;
        // A snapshot of the components, since a hook may add or remove some and so upset a loop
        // over the object's own list. The Refs turn null for those destroyed meanwhile.
        std::vector<Ref<Component>> comps;
        comps.reserve(obj->components().size());
        for (auto& c : obj->components()) comps.emplace_back(c.get());
        for (auto& cref : comps) {
            // Any hook may destroy or switch off either side; check before every call.
            if (!self || !other || !objRef || !canReceive(*obj)) return;
            Component* c = cref.get();
            if (!c || c->life().destroyed || !c->isActiveAndEnabled()) continue;
            switch (ev) {
                case Event::TriggerEnter: c->onTriggerEnter(*other); break;
                case Event::TriggerExit: c->onTriggerExit(*other); break;
                case Event::CollisionEnter:
                case Event::CollisionExit: {
                    // Built anew for each component, so the body and object pointers reflect what
                    // an earlier hook may have changed.
                    Collision col;
                    col.collider = other.get();
                    col.gameObject = &other->gameObject();
                    col.rigidbody = other->attachedRigidbody();
                    col.transform = &other->transform();
                    col.thisCollider = self.get();
                    if (contacts) col.contacts = *contacts;
                    col.relativeVelocity = relativeVelocity;
                    if (ev == Event::CollisionEnter)
                        c->onCollisionEnter(col);
                    else
                        c->onCollisionExit(col);
                    break;
                }
            }
        }
    }
}

// A contact normal points towards the receiver, so the second side of a pair needs the same points
// with the normals negated.
std::vector<ContactPoint> flipped(const std::vector<ContactPoint>& in) {
    std::vector<ContactPoint> out = in;
    for (auto& p : out) p.normal = -p.normal;
    return out;
}

// Tells side a first, then side b with the roles swapped. The Refs are tested again in between,
// because a hook on side a may have destroyed either collider.
void deliverPair(bool enter, const PairState& ps) {
    Collider* a = ps.a.get();
    Collider* b = ps.b.get();
    if (!a || !b) return;
    if (ps.trigger) {
        Event e = enter ? Event::TriggerEnter : Event::TriggerExit;
        deliver(e, *a, *b, nullptr, {});
        if (ps.a && ps.b) deliver(e, *ps.b.get(), *ps.a.get(), nullptr, {});
        return;
    }
    Event e = enter ? Event::CollisionEnter : Event::CollisionExit;
    deliver(e, *a, *b, &ps.contacts, ps.relativeVelocity);
    if (ps.a && ps.b) {
        auto back = flipped(ps.contacts);
        // Relative velocity is the receiver's minus the other's, so it changes sign too: if a
        // moves at 3 along x into a resting b, a reads 3 and b reads -3.
        deliver(e, *ps.b.get(), *ps.a.get(), &back, -ps.relativeVelocity);
    }
}

}  // namespace

// Maps a Bullet object back to a collider record. User index 1 marks a collider with its own
// object; 2 marks a body, where the manifold's index picks the child, which works because
// rebuildBody() adds the shapes in the order of children. An index out of range falls back to the
// first child.
ColliderProxy* PhysicsWorld::Impl::resolve(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == 2) {
        auto* bp = static_cast<BodyProxy*>(o->getUserPointer());
        if (bp->children.empty()) return nullptr;
        if (index < 0 || index >= static_cast<int>(bp->children.size())) index = 0;
        return bp->children[static_cast<size_t>(index)];
    }
    if (o->getUserIndex() == 1) return static_cast<ColliderProxy*>(o->getUserPointer());
    return nullptr;
}

// Velocity of a point on a rigid body, v + w x r, from the values physicsStep() saved before
// simulating. With spin (0, 0, 2) and a point 1 along x from the centre of mass, the spin adds (0,
// 2, 0). A collider without a simulated body counts as still.
Vec3 PhysicsWorld::Impl::pointVelocityBefore(const Collider& c, const Vec3& point) const {
    Rigidbody* rb = c.attachedRigidbody();
    auto* bp = rb ? static_cast<BodyProxy*>(rb->proxy_) : nullptr;
    if (!bp) return {};
    return bp->preVelocity + cross(bp->preAngular, point - bp->preCom);
}

// Gathers the pairs touching now and compares them with those of the previous step: a key found
// only in the new map is an enter, one found only in the old map is an exit, and one in both gives
// no event. Exits are delivered before enters.
void PhysicsWorld::Impl::collectAndDispatch() {
    std::map<std::pair<std::uint32_t, std::uint32_t>, PairState> now;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            // Bullet also keeps points for shapes that are merely close: a gap of 0.008 counts as
            // touching, 0.02 does not.
            if (pt.getDistance() > kTouchDistance) continue;
            ColliderProxy* c0 = resolve(o0, pt.m_index0);
            ColliderProxy* c1 = resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Collider* col0 = c0->ref.get();
            Collider* col1 = c1->ref.get();
            if (!col0 || !col1) continue;
            // The lower id goes first, so a pair has the same key in every step whichever way
            // round Bullet reports it: 7 and 3 give (3, 7). Side a is then the collider with id 3.
            bool swap = c1->id < c0->id;
            auto key = swap ? std::make_pair(c1->id, c0->id) : std::make_pair(c0->id, c1->id);
            auto [it, fresh] = now.try_emplace(key);
            PairState& ps = it->second;
            if (fresh) {
                Rigidbody* r0 = col0->attachedRigidbody();
                ps.sameBody = r0 && r0 == col1->attachedRigidbody();  // parts of one body
                ps.a.reset(swap ? col1 : col0);
                ps.b.reset(swap ? col0 : col1);
                ps.trigger = col0->isTrigger() || col1->isTrigger();
            }
            // Triggers need no contact points. Pairs within one body stay in the map until the
            // loop is done, so that the body lookup runs once per pair and not once per point.
            if (ps.trigger || ps.sameBody) continue;
            // The manifold normal points from body 1 towards body 0.
            Vec3 normal = fromBt(pt.m_normalWorldOnB);
            Vec3 point = (fromBt(pt.getPositionWorldOnA()) + fromBt(pt.getPositionWorldOnB())) * 0.5f;
            // Side a is Bullet's body 0 unless swapped, so the normal is negated on a swap to keep
            // it pointing from b towards a.
            ContactPoint cp{point, swap ? -normal : normal, pt.getDistance()};
            ps.contacts.push_back(cp);
        }
    }
    for (auto it = now.begin(); it != now.end();) it = it->second.sameBody ? now.erase(it) : std::next(it);
    // Relative velocities of new contacts, from the velocities before the step.
    std::vector<const PairState*> entered, exited;
    for (auto& [key, ps] : now) {
        auto old = pairs.find(key);
        if (old != pairs.end()) continue;
        if (!ps.trigger && !ps.contacts.empty()) {
            Vec3 p = ps.contacts.front().point;
            ps.relativeVelocity = pointVelocityBefore(*ps.a.get(), p) - pointVelocityBefore(*ps.b.get(), p);
        }
        entered.push_back(&ps);
    }
    std::vector<PairState> gone;
    for (auto& [key, ps] : pairs)
        if (!now.count(key)) gone.push_back(ps);
    // Replaced before any hook runs, so a collider removed by a hook is dropped from the new set.
    // Moving a map keeps its nodes, which keeps the pointers in entered valid.
    pairs = std::move(now);
    // Delivery may change the world (disable, destroy, add): work from copies.
    std::vector<PairState> enters;
    enters.reserve(entered.size());
    for (auto* p : entered) enters.push_back(*p);
    for (auto& ps : gone) {
        // A separated pair has no current contact, so its velocity is measured at the point of a's
        // bounds nearest to b's centre. Its contacts are still those of the last step in which the
        // two touched.
        if (!ps.trigger && ps.a && ps.b) {
            Vec3 p = ps.a->bounds().closestPoint(ps.b->bounds().center);
            ps.relativeVelocity = pointVelocityBefore(*ps.a.get(), p) - pointVelocityBefore(*ps.b.get(), p);
        }
        deliverPair(false, ps);
    }
    for (auto& ps : enters) deliverPair(true, ps);
}

// ------------------------------------------------------------------ report entry points

void PhysicsWorld::reportTriggerEnter(Collider& body, Collider& trigger) {
    // Goes straight to delivery without touching the stored pairs, so repeated calls deliver
    // repeated events and no exit follows by itself.
    PairState ps;
    ps.a.reset(&body);
    ps.b.reset(&trigger);
    ps.trigger = true;
    deliverPair(true, ps);
}

void PhysicsWorld::reportTriggerExit(Collider& body, Collider& trigger) {
    PairState ps;
    ps.a.reset(&body);
    ps.b.reset(&trigger);
    ps.trigger = true;
    deliverPair(false, ps);
}

void PhysicsWorld::reportCollision(Collider& a, Collider& b, const Vec3& point, const Vec3& relativeVelocity) {
    PairState ps;
    ps.a.reset(&a);
    ps.b.reset(&b);
    ps.trigger = false;
    // With no real contact, the normal is taken against the motion: a falling at (0, -5, 0) gets
    // (0, 1, 0). The 0.5 threshold tells a unit vector from a zero one. Without motion the
    // direction from the point to a's centre serves, and failing that, straight up.
    Vec3 normal = (-relativeVelocity).normalized();
    if (normal.sqrLength() < 0.5f) normal = (a.bounds().center - point).normalized();
    if (normal.sqrLength() < 0.5f) normal = Vec3::up();
    ps.contacts.push_back({point, normal, 0.0f});
    ps.relativeVelocity = relativeVelocity;
    deliverPair(true, ps);
}

}  // namespace eng
