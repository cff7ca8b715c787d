#include "game/menus/register.hpp"

#include "game/menus/settings_screen.hpp"

namespace game {

void registerMenusTypes() {
    // The settings screen, its opener and the fps counter.
    registerSettingsScreenTypes();
}

}  // namespace game
