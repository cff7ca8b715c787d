#pragma once
// Position, rotation and scale of an object, local to its parent. Every object has exactly one.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

enum class Space { Self, World };

class Transform : public Component {
public:
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    // World Euler angles in degrees, each reported in [0, 360).
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& deg) { setRotation(Quat::euler(deg)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return rotation().inverse() * world; }

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDeg, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float deg);
    void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3::up());
    void lookAt(const Transform& target, const Vec3& worldUp = Vec3::up()) { lookAt(target.position(), worldUp); }

    Transform* parent() const;
    Transform* root() const;
    int childCount() const;
    Transform* child(int index) const;
    Transform* find(const std::string& path) const;  // "A/B/C" below this transform
    void setParent(Transform* parent, bool worldPositionStays = true);

    // Bumped by every write to this transform or any of its ancestors' (physics re-syncs bodies).
    std::uint64_t changeStamp() const;
    // The newest stamp any transform got: unchanged means no transform was written since.
    static std::uint64_t latestChangeStamp();
    // Bumped by writes to this transform alone (not its ancestors').
    std::uint64_t ownChangeStamp() const { return stamp_; }

private:
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t stamp_ = 0;
    void touched();
};

}  // namespace eng
