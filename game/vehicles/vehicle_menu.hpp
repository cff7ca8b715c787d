#pragma once
// The level's vehicle spawner and driving HUD. On the first frame it puts the chosen car into the
// level (or adopts the scene's own car in free roam), binds the chase camera, the HUD and the
// drift detector to it and applies the assist and stunt options; every frame it updates the
// read-outs and the drift texts. Level controllers write the spawn point before the first frame
// and read the bound car back; a replacement car is asked for with SpawnVehicle.
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "game/vehicles/hud_label.hpp"

namespace eng {
class CameraRig;
class ContinuousTransmission;
class GearboxTransmission;
class SteeringModeSwitcher;
class VehicleController;
class VehicleEngine;
class VehicleTransmission;
namespace ui {
class Slider;
class Text;
class Toggle;
}  // namespace ui
}  // namespace eng

namespace game {

class LevelsManagement;
class StuntDetect;

class VehicleMenu : public eng::Component {
public:
    static constexpr int kCarCount = 6;  // the garage's cars, indices 0 to 5

    eng::Ref<eng::CameraRig> cam;
    eng::Vec3 spawnPoint;
    eng::Vec3 spawnRot;  // forward direction of the created car
    std::vector<std::string> vehicles;  // car templates by car index
    std::string chaseVehicle;           // held, never spawned
    std::string chaseVehicleDamage;     // what both chase operations spawn
    float chaseCarSpawnTime = 0;        // seconds until the next chase vehicle may come
    eng::Ref<eng::GameObject> newVehicle;
    bool autoShift = true, assist = false, stuntMode = false;
    eng::Ref<eng::ui::Toggle> autoShiftToggle, assistToggle, stuntToggle;
    eng::Ref<eng::ui::Text> speedText, gearText;
    eng::Ref<eng::ui::Slider> rpmMeter, boostMeter;
    eng::Ref<eng::ui::Text> propertySetterText;
    eng::Ref<eng::ui::Text> stuntText, scoreText;
    eng::Ref<eng::ui::Toggle> camToggle;
    eng::Ref<eng::VehicleController> vp;
    eng::Ref<eng::VehicleEngine> engine;
    eng::Ref<eng::VehicleTransmission> trans;
    eng::Ref<eng::GearboxTransmission> gearbox;
    eng::Ref<eng::ContinuousTransmission> varTrans;
    eng::Ref<StuntDetect> stunter;
    float stuntEndTime = -1;
    bool activateCar = false;
    eng::Ref<eng::SteeringModeSwitcher> propertySetter;
    static eng::Ref<VehicleMenu> _instance;
    bool isCarSpawn = false;
    eng::Ref<LevelsManagement> _levelsmanagement;

    // Creates (or adopts) the car of template index `vehicle` and binds it.
    void SpawnVehicle(int vehicle);
    void SpawnChaseVehicle();
    void SpawnChaseVehicleDamage();
    void ScoreMultiplier();
    // The HUD's steering-mode control: the bound car's next steering preset.
    void NextSteeringMode();

    // The car index to spawn for a stored "CurrentCar": anything outside 0..5 gives car 0.
    static int carIndexFor(int stored);
    // Scenes from this build index on bring their own car (free roam): no template is spawned.
    static bool bringsOwnCar(int buildIndex);
    // Drift-text routines waiting right now (two start every frame while the texts are on).
    int pendingDriftTexts() const { return pendingDriftTexts_; }

    void awake() override;
    void start() override;
    void update() override;
    static void registerType();

private:
    bool spawn(int vehicle);
    bool obtainCar(int vehicle, int buildIndex);
    void bind(eng::GameObject& car);
    void updateHud();
    void spawnFailed(const std::string& why);
    eng::Routine driftScoreText();
    eng::Routine driftTextClear();

    hud::CachedLabel<int> speedLabel_, gearLabel_;
    hud::CachedLabel<float> ratioLabel_;
    hud::CachedLabel<double> driftLabel_;
    int pendingDriftTexts_ = 0;
    bool spawnFailureLogged_ = false;
    std::string missingTemplate_;
    bool missingWidgetsLogged_ = false;
};

}  // namespace game
