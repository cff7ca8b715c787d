#pragma once
// A small steering controller for driving tests: the real car over the pad axes, steered at a
// point as a player would, with no teleporting.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/input.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace gametest {

// Steers at a point at `cruise` m/s on a straight and slower into a turn. Stuck against
// something (a car it pushes, a jam it made) it backs off for a second and a half with the
// wheels turned the other way.
struct Driver {
    float cruise = 14;
    int slow = 0, reverse = 0;
    void toward(eng::VehicleController& car, const eng::Vec3& to) {
        using namespace eng;
        const Transform& t = car.transform();
        Vec3 aim = projectOnPlane(to - t.position(), Vec3::up());
        Vec3 fwd = projectOnPlane(t.forward(), Vec3::up());
        float angle = aim.sqrLength() > 1e-4f ? signedAngle(fwd, aim, Vec3::up()) : 0.0f;
        float steer = clamp(angle / 20.0f, -1.0f, 1.0f);
        if (reverse > 0) {
            --reverse;
            Input::setAxis("Horizontal", -steer);
            Input::setAxis("Vertical", car.localVelocity().z > -4 ? -1.0f : 0.0f);
            return;
        }
        slow = car.speed() < 1 ? slow + 1 : 0;
        if (slow > 90) {
            slow = 0;
            reverse = 90;
        }
        float want = std::fabs(angle) > 45 ? cruise * 0.5f : cruise;
        Input::setAxis("Horizontal", steer);
        Input::setAxis("Vertical", clamp((want - car.speed()) * 0.4f, -1.0f, 1.0f));
    }
    static const eng::Vec3* nearest(const std::vector<eng::Vec3>& left, const eng::Vec3& from) {
        using namespace eng;
        const Vec3* best = nullptr;
        float bestD = std::numeric_limits<float>::max();
        for (const Vec3& p : left)
            if (float d = distance(projectOnPlane(p - from, Vec3::up()), {}); d < bestD) {
                bestD = d;
                best = &p;
            }
        return best;
    }
};

}  // namespace gametest
