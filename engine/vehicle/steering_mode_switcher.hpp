#pragma once
// Steering presets: 0 normal (the wheels' own steer factors, front wheels steer), 1 skid (no
// wheel turns; each side's wheels are driven against the other's, turning the car on the spot
// like a tracked vehicle), 2 crab (every wheel turns the same way: the car moves sideways
// without turning).
#include <vector>

#include "engine/core/component.hpp"

namespace eng {

class SteeringModeSwitcher : public Component {
public:
    enum Preset { Normal = 0, Skid = 1, Crab = 2 };
    int preset() const { return preset_; }
    void setPreset(int p);  // 0..2, anything else wraps
    void nextPreset();

    void start() override;

private:
    void apply();
    int preset_ = Normal;
    std::vector<float> normalFactors_;
    bool captured_ = false;
};

}  // namespace eng
