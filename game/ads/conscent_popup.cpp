/*
 * Holds back the splash until consent is stored: enabling the pop-up and accepting it both run
 * InitPopup(), which returns early or starts the splash and hides the pop-up.
 */
#include "game/ads/conscent_popup.hpp"

#include "engine/core/registry.hpp"
#include "engine/services/application.hpp"
#include "engine/services/build_settings.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/flow/build_config.hpp"

namespace game {

void ConscentPopup::InitPopup() {
    // A key never written reads as 0, so on a first run the pop-up stays open.
    if (eng::Prefs::getInt(keys::ConsentPopUp, 0) != 1) return;
    if (ads) ads->setActive(true);
    if (CB) CB->setActive(true);
    if (camera_) camera_->setEnabled(true);
    else eng::log::error("ConscentPopup on '", gameObject().name(), "' has no splash to start");
    // Taken before this object is switched off, so splashPanel is read afterwards only if the
    // component still exists.
    eng::Ref<ConscentPopup> self(this);
    gameObject().setActive(false);
    if (self && splashPanel) splashPanel->setActive(true);
}

void ConscentPopup::ConscentAccept() {
    // Must come before InitPopup(), which reads this value back and would otherwise return at
    // once.
    eng::Prefs::setInt(keys::ConsentPopUp, 1);
    InitPopup();
    if (splashPanel) splashPanel->setActive(true);
}

void ConscentPopup::PrivacyPolicy() { eng::app::openUrl(eng::BuildSettings::global().getString(buildkeys::PrivacyPolicy)); }

void ConscentPopup::registerType() {
    eng::registerType<ConscentPopup>("ConscentPopup")
        .field("ads", &ConscentPopup::ads)
        .field("CB", &ConscentPopup::CB)
        .field("camera_", &ConscentPopup::camera_)
        .field("splashPanel", &ConscentPopup::splashPanel)
        .action("InitPopup", &ConscentPopup::InitPopup)
        .action("ConscentAccept", &ConscentPopup::ConscentAccept)
        .action("PrivacyPolicy", &ConscentPopup::PrivacyPolicy);
}

}  // namespace game
