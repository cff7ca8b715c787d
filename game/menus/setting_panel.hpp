#pragma once
// Stores the index of the control chosen on the settings panel.
#include "engine/core/api.hpp"

namespace game {

class SettingPanel : public eng::Component {
public:
    void controllSettings(int index);
    static void registerType();
};

}  // namespace game
