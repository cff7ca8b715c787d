#pragma once
// One car on the garage stage: its price, lock and paint, and its own controls (buy while
// locked, select once owned). Ownership of a lockable car is stored under the car object's name.
// Shown, it drops onto the stage; hidden, it goes back to where it was shown from.
#include <string>

#include "engine/core/api.hpp"
#include "engine/render/car_body_mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace game {

class VehicleItem : public eng::Component {
public:
    bool locked = false;
    std::string Carname;  // not driven
    eng::Ref<eng::GameObject> buy;
    eng::Ref<eng::GameObject> select;
    eng::Ref<eng::GameObject> tounlockImage;
    eng::Ref<eng::MeshRenderer> mat;  // the painted part of a car made of meshes
    eng::Ref<eng::CarBodyMesh> body;  // or the built body of a car that wears one
    eng::Color tex;                   // its paint, put on `mat` or `body` whenever the car is shown
    int carPrize = 0;
    eng::Ref<eng::ui::Text> txt;  // the price
    eng::Ref<eng::ui::Image> TickImage;
    eng::Vec3 CarPreviousPosition;
    float speed = 65;  // drop speed factor

    void onEnable() override;
    void onDisable() override;
    void ResetValues();
    bool owned() const;
    static void registerType();

private:
    void showOwned();
    void paint();
};

}  // namespace game
