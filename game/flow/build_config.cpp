/*
 * Fixes what each build setting may hold: small predicates over text are wrapped in named rules,
 * numbers get ranges, and each goes in with its key and default. declareBuildSettings fills
 * whichever settings object it is given; declareBuildSettingsOnce applies it to the shared one and
 * ignores later calls.
 */
#include "game/flow/build_config.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The length test comes first so the iterators stay inside the string. A count of 0 passes, which
// is why isGameId tests for empty itself. The unsigned char matters: std::isdigit is undefined for
// most negative values.
bool allDigits(const std::string& s, std::size_t from, std::size_t count) {
    if (from + count > s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                       s.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The first network's ad units: "ca-app-pub-" + 16-digit publisher + "/" + 10-digit unit.
bool isAdUnitId(const std::string& s) {
    const std::string prefix = "ca-app-pub-";
    // The prefix has 11 characters, so the slash sits at index 27 and a whole id is 38 long.
    // Testing that length first keeps s[slash] in range.
    const std::size_t slash = prefix.size() + 16;
    return s.size() == slash + 1 + 10 && s.compare(0, prefix.size(), prefix) == 0 &&
           allDigits(s, prefix.size(), 16) && s[slash] == '/' && allDigits(s, slash + 1, 10);
}

// The second network's game id: decimal digits only.
bool isGameId(const std::string& s) { return !s.empty() && s.size() <= 20 && allDigits(s, 0, s.size()); }

const eng::StringRule kAdUnitId{"an ad-unit id of the form ca-app-pub-<16 digits>/<10 digits>", isAdUnitId};
const eng::StringRule kGameId{"a game id of 1 to 20 decimal digits", isGameId};
const eng::StringRule kMarker{"a non-empty marker of at most 80 characters",
                              [](const std::string& s) { return !s.empty() && s.size() <= 80; }};
const eng::StringRule kAntialiasing{"one of auto, none, fxaa, msaa", [](const std::string& s) {
    return s == "auto" || s == "none" || s == "fxaa" || s == "msaa";
}};
const eng::StringRule kShadows{"one of auto, on, off", [](const std::string& s) {
    return s == "auto" || s == "on" || s == "off";
}};
// "auto" or a share of the window's resolution from 0.5 to 1, written plainly (0.75).
bool isRenderScale(const std::string& s) {
    if (s == "auto") return true;
    // strtod alone would also take signs, exponents, leading spaces and hex, so only digits and
    // dots get through to it.
    if (s.empty() || s.size() > 8 || s.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Parsing must use up the whole text: 0.7.5 stops at the second dot and is refused, as is a
    // lone dot. Both 0.5 and 1 are accepted.
    return end == s.c_str() + s.size() && v >= 0.5 && v <= 1.0;
}
const eng::StringRule kRenderScale{"auto or a number from 0.5 to 1", isRenderScale};

// Every number has both ends: a value far outside them (an advert shown for 1e308 s) is a typo,
// not a setting.
const eng::NumberRange kProbeTimeout{.min = 0.0, .max = 60.0, .minExclusive = true};
// A delay of 0 is allowed, while the probe's timeout must be above 0.
const eng::NumberRange kFillDelay{.min = 0.0, .max = 60.0};
const eng::NumberRange kShowSeconds{.min = 0.0, .max = 120.0};

}  // namespace

namespace game {

void declareBuildSettings(eng::BuildSettings& s) {
    using namespace buildkeys;
    const std::string storePage = "https://play.google.com/store/apps/details?id=com.stuntline.game";
    s.declareUrl(StorePage, storePage);
    s.declareUrl(DeveloperPage, "https://play.google.com/store/apps/dev?id=6032957181546284917");
    s.declareUrl(PrivacyPolicy, "https://stuntline-studio.example/privacy");
    s.declareUrl(RatePromptAndroid, storePage);
    s.declareUrl(RatePromptIos, "https://apps.apple.com/app/id6471830529");
    s.declareUrl(RatePromptAccept, storePage);

    // These defaults match the rules passed beside them; a changed one has to keep the same form.
    s.declareString(PrimaryInterstitialId, "ca-app-pub-5830194726153048/4192837465", kAdUnitId);
    s.declareString(PrimaryRewardedId, "ca-app-pub-5830194726153048/7305918246", kAdUnitId);
    s.declareString(SecondaryGameId, "4817263", kGameId);

    s.declareUrl(ProbeUrl, "https://stuntline-studio.example/online.txt");
    s.declareString(ProbeMarker, "stuntline-online", kMarker);
    s.declareNumber(ProbeTimeoutSeconds, 3.0, kProbeTimeout);

    s.declareFill(PrimaryFill, eng::Fill::always());
    s.declareFill(SecondaryFill, eng::Fill::always());
    s.declareNumber(PrimaryFillDelaySeconds, 1.0, kFillDelay);
    s.declareNumber(SecondaryFillDelaySeconds, 1.5, kFillDelay);
    s.declareNumber(ShowSeconds, 5.0, kShowSeconds);

    s.declareString(RenderAntialiasing, "auto", kAntialiasing);
    s.declareString(RenderShadows, "auto", kShadows);
    s.declareString(RenderScale, "auto", kRenderScale);
}

void declareBuildSettingsOnce() {
    static bool declared = false;
    if (declared) return;
    // Raised before the declaring, so a nested call would return at once instead of declaring
    // twice.
    declared = true;
    declareBuildSettings(eng::BuildSettings::global());
}

}  // namespace game
