#pragma once
// A prop's look, built in code. Level designers place the object (and its collider); this draws
// it. Box-like props fill the object's unit box, so they replace a scaled box one for one:
// container, signboard, ramp (a wedge rising along +z, striped), barrier, building. The others
// have their natural size in metres at scale 1: roadlight (8 m; shines at night), tree (6 m), cone
// (0.75 m), helicopter (12 m long; rotors turn), diamond (1 m; spins and glints), ring (5 m across,
// facing +z).
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_frame.hpp"

namespace eng {

enum class PropKind { Container, Signboard, Roadlight, Helicopter, Diamond, Ring, Ramp, Barrier, Cone, Tree, Building };

class PropMesh : public Component, public DrawSource {
public:
    PropKind kind = PropKind::Container;
    Color color{0.85f, 0.45f, 0.15f, 1};  // the paint of the main part
    float spinSpeed = 90;                  // degrees a second (diamond, ring, rotors)

    static const std::vector<std::string>& kindNames();
    // The prop's mesh (cached per kind, paint and day or night).
    static std::shared_ptr<const Mesh> meshFor(PropKind kind, const Color& color, bool night);

    void collectDraws(RenderFrame& out, bool night) const override;
    void lateUpdate() override;
    static void registerType();

private:
    float angle_ = 0;
    float glintDue_ = 0;
};

}  // namespace eng
