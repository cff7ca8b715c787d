#pragma once
// Sets the chase camera's follow distance by the chosen car: the long car 5 is followed from
// further back.
#include "engine/core/api.hpp"

namespace eng {
class CameraRig;
}

namespace game {

class CameraPositionSetter : public eng::Component {
public:
    static constexpr int kLongCar = 5;
    static constexpr float kLongCarDistance = 7.5f;
    static constexpr float kDistance = 5.5f;

    eng::Ref<eng::CameraRig> _cameraControl;  // the camera rig on the same object

    static float distanceFor(int currentCar) { return currentCar == kLongCar ? kLongCarDistance : kDistance; }
    void start() override;
    static void registerType();
};

}  // namespace game
