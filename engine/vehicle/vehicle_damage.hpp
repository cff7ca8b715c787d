#pragma once
// Dents from impacts. Every collision faster than impactThreshold (along the contact normal)
// records a dent at the contact, deformPerSpeed metres deep per m/s above the threshold, at most
// maxDentDepth. It sits on the car's root. When a mesh is given (vertices, in the root's local
// space) the vertices within dentRadius of the dent are pushed in along the impact, less towards
// the rim, never further than maxVertexOffset from where they started. repair() puts everything
// back.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

struct Collision;

struct Dent {
    Vec3 point;      // car root local
    Vec3 direction;  // car root local, into the car
    float depth = 0;
};

class VehicleDamage : public Component {
public:
    float impactThreshold = 3;     // m/s
    float deformPerSpeed = 0.02f;  // m per m/s
    float maxDentDepth = 0.3f;
    float dentRadius = 0.8f;
    float maxVertexOffset = 0.4f;
    // Optional mesh to deform (root local). Its first state is kept for repair.
    std::vector<Vec3> vertices;

    const std::vector<Dent>& dents() const { return dents_; }
    float totalDeformation() const;  // sum of dent depths
    bool damaged() const { return !dents_.empty(); }
    // Records a dent (world space point and direction), as an impact does.
    void dent(const Vec3& worldPoint, const Vec3& worldDirection, float depth);
    void repair();

    void onCollisionEnter(Collision& c) override;

private:
    std::vector<Dent> dents_;
    std::vector<Vec3> original_;
};

}  // namespace eng
