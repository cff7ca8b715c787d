#pragma once
// A car's look, built in code: body, cabin and windows, bumpers, head and tail lights, and the
// wheels, in one of six styles painted in `color`. Put it on the car's root (the object with the
// vehicle controller): the wheels are drawn where the vehicle's wheels are, turning with their
// spin and steering. Without a vehicle controller (a showroom model) the wheels stand still at
// `wheelHubs`, or where a car of the body's size has them when that list is empty.
//
// It also makes the car's effects: tyre smoke while the wheels slip, sparks on hard impacts and
// flames from the exhausts while the boost burns (only while something draws: headless runs make
// none). Under a night sky the headlights shine ahead.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_frame.hpp"

namespace eng {

class VehicleController;

class CarBodyMesh : public Component, public DrawSource {
public:
    // 0 coupe, 1 muscle, 2 pickup, 3 off-roader, 4 hatchback, 5 buggy, 6 supercar
    static constexpr int kStyles = 7;
    int style = 0;
    Color color{0.85f, 0.25f, 0.18f, 1};
    bool effects = true;  // smoke, sparks and flames
    // Stretches the body (built for a 1.8 x 4.2 m car) to a car of another size; the wheels
    // always follow the vehicle's own.
    Vec3 bodyScale{1, 1, 1};
    bool lightBar = false;  // a red and blue bar on the roof that flashes in turn
    // A showroom model's wheels: their hubs in the object's space, as the car it shows stands on
    // its springs, and their size. Not used while a vehicle controller has wheels.
    std::vector<Vec3> wheelHubs;
    float wheelRadius = 0.34f, wheelWidth = 0.26f;

    // Height of a style's roof above the car's origin, at a body scale of 1.
    static float roofHeight(int style);

    // The body for a style and paint (cached per pair; styles out of range wrap).
    static std::shared_ptr<const Mesh> bodyMesh(int style, const Color& color);
    // One wheel: radius 0.5, width 1, axle along x (scaled to each wheel's size when drawn).
    static std::shared_ptr<const Mesh> wheelMesh();

    void collectDraws(RenderFrame& out, bool night) const override;
    void lateUpdate() override;
    void onCollisionEnter(Collision& collision) override;
    static void registerType();

private:
    VehicleController* vehicle() const;
    mutable Ref<VehicleController> car_;  // the last found, see vehicle()
    mutable std::shared_ptr<const Mesh> body_;
    mutable int builtStyle_ = -1;
    mutable Color builtColor_;
    std::array<float, 8> spin_{};  // per wheel, degrees
    std::array<float, 8> smokeDue_{};
    float flameDue_ = 0;
    float flashClock_ = 0;
};

}  // namespace eng
