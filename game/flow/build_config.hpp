#pragma once
// The game's build settings: every key, its kind, its default and its range.
// assets/build_settings.json sets them for a release; docs/build_settings.md says what each one
// means. Scripts read them through these names, never through spelled-out strings.
#include "engine/services/build_settings.hpp"

namespace game {

namespace buildkeys {
// Web pages the game opens.
inline constexpr const char* StorePage = "urls.store_page";
inline constexpr const char* DeveloperPage = "urls.developer_page";
inline constexpr const char* PrivacyPolicy = "urls.privacy_policy";
inline constexpr const char* RatePromptAndroid = "urls.rate_prompt_android";
inline constexpr const char* RatePromptIos = "urls.rate_prompt_ios";
inline constexpr const char* RatePromptAccept = "urls.rate_prompt_accept";
// Ad networks: unit ids and game id.
inline constexpr const char* PrimaryInterstitialId = "ads.primary.interstitial_id";
inline constexpr const char* PrimaryRewardedId = "ads.primary.rewarded_id";
inline constexpr const char* SecondaryGameId = "ads.secondary.game_id";
// The connectivity probe.
inline constexpr const char* ProbeUrl = "probe.url";
inline constexpr const char* ProbeMarker = "probe.marker";
inline constexpr const char* ProbeTimeoutSeconds = "probe.timeout_seconds";
// How the simulated ad networks behave.
inline constexpr const char* PrimaryFill = "ads.primary.fill";
inline constexpr const char* SecondaryFill = "ads.secondary.fill";
inline constexpr const char* PrimaryFillDelaySeconds = "ads.primary.fill_delay_seconds";
inline constexpr const char* SecondaryFillDelaySeconds = "ads.secondary.fill_delay_seconds";
inline constexpr const char* ShowSeconds = "ads.show_seconds";
// The window's renderer: edge smoothing (auto, none, fxaa, msaa), the sun's shadows (auto: map
// size by renderer, on: full size, off) and the 3D view's resolution scale (auto or 0.5 to 1).
inline constexpr const char* RenderAntialiasing = "render.antialiasing";
inline constexpr const char* RenderShadows = "render.shadows";
inline constexpr const char* RenderScale = "render.scale";
}  // namespace buildkeys

// Declares every key of the game on `settings`, each with a working default, so a missing or
// partly refused settings file still leaves a playable game.
void declareBuildSettings(eng::BuildSettings& settings);
// The same on eng::BuildSettings::global(), once per process (the program and tests alike).
void declareBuildSettingsOnce();

}  // namespace game
