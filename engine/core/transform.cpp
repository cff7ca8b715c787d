/*
 * Stores only local position, rotation and scale, and works out world values by walking up the
 * parents on each call, so a write to a parent shows at once in its descendants. World setters
 * turn their argument into the parent's space and store the local result. Each stored write takes
 * a new stamp from one shared counter, which lets callers notice changes without comparing values.
 * Hierarchy calls are forwarded to the owning game object.
 */
#include "engine/core/transform.hpp"

#include "engine/core/game_object.hpp"

namespace eng {

namespace {
// Shared by all transforms without synchronisation, so only one thread at a time may write
// transforms. The first write gets 1, leaving 0 for a transform not yet written.
std::uint64_t g_stampCounter = 0;
}

void Transform::touched() { stamp_ = ++g_stampCounter; }
std::uint64_t Transform::latestChangeStamp() { return g_stampCounter; }

// Takes the highest stamp on the way to the root: an own stamp of 4 below a parent stamped 9 gives
// 9.
std::uint64_t Transform::changeStamp() const {
    std::uint64_t s = stamp_;
    for (Transform* p = parent(); p; p = p->parent()) s = std::max(s, p->stamp_);
    return s;
}

void Transform::setLocalPosition(const Vec3& p) { localPos_ = p; touched(); }
void Transform::setLocalRotation(const Quat& q) { localRot_ = q.normalized(); touched(); }
void Transform::setLocalScale(const Vec3& s) { localScale_ = s; touched(); }

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}

int Transform::childCount() const { return gameObject().childCount(); }
Transform* Transform::child(int index) const {
    GameObject* c = gameObject().child(index);
    return c ? &c->transform() : nullptr;
}
Transform* Transform::find(const std::string& path) const {
    GameObject* c = gameObject().findChild(path);
    return c ? &c->transform() : nullptr;
}
void Transform::setParent(Transform* p, bool worldPositionStays) {
    gameObject().setParent(p ? &p->gameObject() : nullptr, worldPositionStays);
}

Vec3 Transform::position() const {
    Transform* p = parent();
    if (!p) return localPos_;
    return p->transformPoint(localPos_);
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? (p->rotation() * localRot_).normalized() : localRot_;
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? eng::scale(p->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return position() + rotation() * eng::scale(lossyScale(), local);
}

// Undoes transformPoint in reverse order: translation, rotation, then scale. An axis scaled to 0
// has no inverse and yields 0 instead of infinity or NaN; an offset of 6 at scale 2 yields 3.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    Vec3 d = rotation().inverse() * (world - position());
    Vec3 s = lossyScale();
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(d.x, s.x), safeDiv(d.y, s.y), safeDiv(d.z, s.z)};
}

void Transform::setPosition(const Vec3& p) {
    Transform* par = parent();
    localPos_ = par ? par->inverseTransformPoint(p) : p;
    touched();
}

void Transform::setRotation(const Quat& q) {
    Transform* par = parent();
    localRot_ = (par ? par->rotation().inverse() * q : q).normalized();
    touched();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

void Transform::translate(const Vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

// Self multiplies on the right, turning about the object's own axes; World multiplies on the left
// of the world rotation, turning about the world's axes.
void Transform::rotate(const Vec3& eulerDeg, Space space) {
    Quat r = Quat::euler(eulerDeg);
    if (space == Space::Self)
        setLocalRotation(localRot_ * r);
    else
        setRotation(r * rotation());
}

// Swings the offset from the point, then turns the object by the same amount. Half a turn about y
// around (1,0,0) takes (3,0,0) to (-1,0,0).
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float deg) {
    Quat r = Quat::angleAxis(deg, axis);
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

}  // namespace eng
