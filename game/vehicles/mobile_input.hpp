#pragma once
// The level's on-screen controls (the control panel, tagged "Canves"). Pedal, handbrake and boost
// buttons store their values here for the car's MobileInputGet to copy; the steering buttons steer
// the car directly through LR_Control; the panel also selects the control scheme, pauses the level
// and repairs the car. Keys and gamepad press the same operations (DesktopControls).
#include <string>

#include "engine/core/api.hpp"
#include "engine/input/screen.hpp"

namespace game {

class MobileInput : public eng::Component {
public:
    eng::ScreenOrientation screenRot = eng::ScreenOrientation::LandscapeLeft;
    eng::Ref<eng::GameObject> pausePanel;
    eng::Ref<eng::GameObject> car;  // the car LR_Control steers
    eng::Ref<eng::GameObject> leftButton, rightButton;
    bool check = false;  // LR_Control still has to look the car up
    bool _Accelerometer = false;  // the scheme is "Tilt"
    bool aclDesable = false;
    float accel = 0, brake = 0;
    float steer = 0;
    float ebrake = 0;
    bool boost = false;

    void start() override;

    void SetAccel(float f);
    void SetBrake(float f);
    void SetEbrake(float f);
    void SetSteer(float f);
    void SetBoost(bool b);
    void LR_Control(float _setSteer);
    void SetControl(std::string mode);
    void PausePanelControl(std::string mode);
    void Pause();
    void RepairCar();
    void ShowVideoAds();

    // Turns the screen to `o` and allows the automatic rotations a level in `o` may make.
    static void applyOrientation(eng::ScreenOrientation o);
    // The panel of this scene (the MobileInput on the object tagged "Canves"), or nullptr.
    static MobileInput* find();
    static void registerType();

private:
    void showSteeringButtons(bool on);
};

}  // namespace game
