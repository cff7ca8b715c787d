#pragma once
// A speed trap: a trigger on the road with a sign asking for a speed. The player's car passing
// through is measured by the level's speedometer; too slow and the trap stays for another try,
// fast enough and it is used up and the stunt level controller is asked whether the task is done.
// The trap's object name is its index into `speedTargetarr`.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace game {

class ManagingLevel;
class speedometerHandler;

class SpeedCaptured : public eng::Component {
public:
    static constexpr int kLabelledTraps = 8;  // traps "0" to "7" carry a sign

    eng::Ref<eng::ui::Text> carSpeedText;
    eng::Ref<speedometerHandler> sped_;
    float khmSpeed = 0;
    std::vector<float> speedTargetarr;
    eng::Ref<eng::ui::Text> SpeedCheck;
    eng::Ref<eng::ui::Image> carSpeedBG;
    eng::Ref<ManagingLevel> _LevelManager;
    // Levels whose task counts traps set this: a passed trap is one hit toward the task.
    bool countsAsHit = false;

    // The trap's index read from an object name: a plain decimal number inside `count`, or none.
    static std::optional<std::size_t> indexOf(const std::string& name, std::size_t count);
    // The sign's text for a required speed: 80 gives "80KM/H".
    static std::string signText(float required);

    void awake() override;
    void onEnable() override;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();

private:
    std::optional<std::size_t> ownIndex();
    bool warned_ = false;
};

}  // namespace game
