/*
 * Gathers the registerType calls of the ads scripts in one function, so a single call registers
 * them all.
 */
#include "game/ads/register.hpp"

#include "game/ads/adshandler.hpp"
#include "game/ads/check_internet_connection.hpp"
#include "game/ads/conscent_popup.hpp"
#include "game/ads/primary_ads.hpp"
#include "game/ads/rate_us.hpp"
#include "game/ads/rate_us_manager.hpp"
#include "game/ads/u_ads.hpp"
#include "game/ads/video_ads_button.hpp"

namespace game {

// A script added to this group needs its own line here to be registered with the others.
void registerAdsTypes() {
    PrimaryAds::registerType();
    UAds::registerType();
    adshandler::registerType();
    VideoAdsButton::registerType();
    ConscentPopup::registerType();
    RateUs::registerType();
    RateUsManager::registerType();
    CheckInernetConnection::registerType();
}

}  // namespace game
