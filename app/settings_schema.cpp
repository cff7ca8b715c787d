/*
 * Builds the game's table of build settings by declaring each key with a default on the settings
 * object the caller passes in. Keys whose text or number needs checking also get a rule: a
 * description in words paired with a predicate, or a numeric range. The predicates are pure
 * functions of the string and the rules are constants, so the only thing changed here is the
 * caller's object. URL and fill keys are declared without a rule from this code.
 */
#include "app/settings_schema.hpp"

#include <algorithm>
#include <cctype>

namespace {

bool allDigits(const std::string& s, std::size_t from, std::size_t count) {
    // Must come first: the iterators below would run past the end of a shorter string.
    if (from + count > s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                       s.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The first network's ad units: "ca-app-pub-" + 16-digit publisher + "/" + 10-digit unit.
bool isAdUnitId(const std::string& s) {
    const std::string prefix = "ca-app-pub-";
    // Index of the slash: 11 prefix characters plus 16 digits gives 27, so a whole id is 27 + 1 +
    // 10 = 38 characters long.
    const std::size_t slash = prefix.size() + 16;
    // The exact length is tested first, which keeps s[slash] in range and rules out trailing
    // characters.
    return s.size() == slash + 1 + 10 && s.compare(0, prefix.size(), prefix) == 0 &&
           allDigits(s, prefix.size(), 16) && s[slash] == '/' && allDigits(s, slash + 1, 10);
}

// The second network's game id: decimal digits only.
bool isGameId(const std::string& s) { return !s.empty() && s.size() <= 20 && allDigits(s, 0, s.size()); }

const eng::StringRule kAdUnitId{"an ad-unit id of the form ca-app-pub-<16 digits>/<10 digits>", isAdUnitId};
const eng::StringRule kGameId{"a game id of 1 to 20 decimal digits", isGameId};
const eng::StringRule kMarker{"a non-empty marker of at most 80 characters",
                              [](const std::string& s) { return !s.empty() && s.size() <= 80; }};

// Matching is exact and case-sensitive, so "FXAA" or " fxaa" does not pass.
const eng::StringRule kAntialiasing{"one of auto, none, fxaa, msaa", [](const std::string& s) {
    return s == "auto" || s == "none" || s == "fxaa" || s == "msaa";
}};
const eng::StringRule kOnOff{"on or off", [](const std::string& s) { return s == "on" || s == "off"; }};

const eng::NumberRange kSeconds{.min = 0.0};
// Zero itself is excluded here, unlike in kSeconds, where a delay of 0 is allowed.
const eng::NumberRange kProbeTimeout{.min = 0.0, .max = 60.0, .minExclusive = true};

}  // namespace

void declareGameSettings(eng::BuildSettings& s) {
    // Three keys below start from this one text, but each is declared under its own name.
    const std::string storePage = "https://play.google.com/store/apps/details?id=com.stuntline.game";
    s.declareUrl("urls.store_page", storePage);
    s.declareUrl("urls.developer_page", "https://play.google.com/store/apps/dev?id=6032957181546284917");
    s.declareUrl("urls.privacy_policy", "https://stuntline-studio.example/privacy");
    s.declareUrl("urls.rate_prompt_android", storePage);
    s.declareUrl("urls.rate_prompt_ios", "https://apps.apple.com/app/id6471830529");
    s.declareUrl("urls.rate_prompt_accept", storePage);

    s.declareString("ads.primary.interstitial_id", "ca-app-pub-5830194726153048/4192837465", kAdUnitId);
    s.declareString("ads.primary.rewarded_id", "ca-app-pub-5830194726153048/7305918246", kAdUnitId);
    s.declareString("ads.secondary.game_id", "4817263", kGameId);

    s.declareUrl("probe.url", "https://stuntline-studio.example/online.txt");
    s.declareString("probe.marker", "stuntline-online", kMarker);
    s.declareNumber("probe.timeout_seconds", 3.0, kProbeTimeout);

    s.declareFill("ads.primary.fill", eng::Fill::always());
    s.declareFill("ads.secondary.fill", eng::Fill::always());
    s.declareNumber("ads.primary.fill_delay_seconds", 1.0, kSeconds);
    s.declareNumber("ads.secondary.fill_delay_seconds", 1.5, kSeconds);
    s.declareNumber("ads.show_seconds", 5.0, kSeconds);

    s.declareString("render.antialiasing", "auto", kAntialiasing);
    s.declareString("render.shadows", "on", kOnOff);
}
