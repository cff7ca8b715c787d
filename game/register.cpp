#include "game/register.hpp"

#include "game/ads/adshandler.hpp"
#include "game/ads/check_internet_connection.hpp"
#include "game/ads/conscent_popup.hpp"
#include "game/ads/primary_ads.hpp"
#include "game/ads/rate_us.hpp"
#include "game/ads/rate_us_manager.hpp"
#include "game/ads/u_ads.hpp"
#include "game/ads/video_ads_button.hpp"
#include "game/effects/register.hpp"
#include "game/flow/loading_screen.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/splash.hpp"
#include "game/level/levels_management.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/spawn_thresh.hpp"

void registerGameTypes() {
    using namespace game;
    // flow
    Splash::registerType();
    LoadingScreen::registerType();
    soundManager::registerType();
    // level
    LevelsManagement::registerType();
    // objects
    CarScores::registerType();
    SpawnThresh::registerType();
    diamondScoring::registerType();
    // ads, rating and connectivity
    PrimaryAds::registerType();
    UAds::registerType();
    adshandler::registerType();
    VideoAdsButton::registerType();
    ConscentPopup::registerType();
    RateUs::registerType();
    RateUsManager::registerType();
    CheckInernetConnection::registerType();
    registerEffectsTypes();
}
