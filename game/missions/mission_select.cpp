/*
 * Drives a list that pages through the missions, shows progress figures and decides which missions
 * may be started. Enabling the list reads the store and opens on the mission after the last
 * achieved one; ChangeMission() then moves the index and brings picture, lock, button, title and
 * stars in line with it. The achieved count decides the lock. The chosen index is handed over
 * through the missionSelect key, which MoneyCollection reads when a run begins.
 */
#include "game/missions/mission_select.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/loading_screen.hpp"
#include "game/flow/names.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"

namespace game {

bool MissionSelect::leftForMenu = false;

namespace {
constexpr const char* kTitles[MissionSelect::kMissionCount] = {"Cash Hunt", "Bounty Collection", "Survival of Fastest",
                                                               "Beat the Speed", "Mega Mission"};
constexpr float kDefaultTotal = 5;

// The ad object has no handler for these; they are sent so the screens keep their protocol,
// and the log says nothing came of them.
void sendUnhandled(const char* message) {
    kit::sendAdvert(message);
    eng::log::debug("MissionSelect: \"", message, "\" has no advert behind it; nothing is shown");
}

// InitValue() divides by the result, so zero, negative and non-finite values are logged and
// replaced with 5.
float storedTotal() {
    float total = eng::Prefs::getFloat(keys::TotalMission, kDefaultTotal);
    if (std::isfinite(total) && total > 0) return total;
    eng::log::error("MissionSelect: the stored mission count \"TotalMission\" is damaged (", total, "); ",
                    kDefaultTotal, " is used");
    return kDefaultTotal;
}
}  // namespace

const char* MissionSelect::missionTitle(int index) {
    return index >= 0 && index < kMissionCount ? kTitles[index] : nullptr;
}

// A comma goes in wherever the number of digits still to come is a multiple of three: 1234567 has
// seven digits, so commas fall before indexes 1 and 4, giving "1,234,567".
std::string MissionSelect::groupDigits(long long value) {
    if (value == 0) return "";
    // Widened before negating, so the smallest value keeps its digits.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// Without a precision, to_chars writes the shortest digits that read back as the same float, and
// the fixed format rules out an exponent. The largest float has 39 digits, so it fits the 64
// characters.
std::string MissionSelect::plainNumber(float value) {
    char buf[64];
    auto [end, err] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (err != std::errc()) return std::to_string(value);
    return std::string(buf, end);
}

float MissionSelect::achievedCount() {
    float count = eng::Prefs::getFloat(keys::countMission, 0);
    // Beyond this no truncation to an int is safe; no run can get there.
    constexpr float kMost = 1e6f;
    // A value that passes can be truncated to int, which InitValue() and ChangeMission() rely on.
    if (std::isfinite(count) && count >= 0 && count <= kMost) return count;
    eng::log::error("MissionSelect: the stored count of missions achieved \"countMission\" is damaged (", count,
                    "); it is read as 0");
    return 0;
}

// The max keeps the upper bound at 0 for an empty picture list, since clamp needs a low bound no
// greater than the high one. With five pictures and five missions achieved, missionIndex is 5 and
// the result is 4.
int MissionSelect::clampedIndex() const {
    int last = std::max(0, static_cast<int>(missionSprites.size()) - 1);
    return std::clamp(missionIndex, 0, last);
}

// Reading the flag also lowers it, so it hides one list and not the next; start() acts on the
// copy.
void MissionSelect::awake() {
    // Taken by the list the back control's scene creates, not by one already on screen.
    hideOnStart_ = leftForMenu;
    leftForMenu = false;
}

void MissionSelect::onEnable() {
    kit::sendAdvert(messages::CacheInterstitialNew);
    sendUnhandled(messages::Intertial);
    kit::sendAdvert(messages::CacheInterstitialNew);
    // MoneyCollection mutes the listener on pause, failure and completion; here the volume is set
    // again from the stored choice, where 1 mutes and 0 gives full volume. Another value leaves
    // the volume as it is.
    int sound = eng::Prefs::getInt(keys::SoundManagement, 0);
    if (sound == 1)
        eng::AudioListener::setVolume(0);
    else if (sound == 0)
        eng::AudioListener::setVolume(1);
    // InitValue() goes first because it sets missionIndex, which the two calls after it show.
    InitValue();
    InitMission();
    MissionName();
}

void MissionSelect::start() {
    if (missionSprites.empty()) eng::log::error("MissionSelect \"", gameObject().path(), "\": no mission pictures");
    StarsColor();
    if (hideOnStart_) {
        // Back from this list: the menu shows its modes, not the list again.
        hideOnStart_ = false;
        gameObject().setActive(false);
    }
}

// Two missions achieved of five gives 2 / 5 * 100, shown as "40%". The index takes the same count
// with its fraction cut off and is left unclamped here.
void MissionSelect::InitValue() {
    float achieved = achievedCount();
    missionIndex = static_cast<int>(achieved);
    if (cash3Text) cash3Text->setText(groupDigits(eng::Prefs::getInt(keys::Cash, 0)));
    if (coin3Text) coin3Text->setText(groupDigits(eng::Prefs::getInt(keys::Bounty, 0)));
    AchievedMission = achieved;
    TotalMission = storedTotal();
    missionPercent = AchievedMission / TotalMission * 100;
    if (MispercentText) MispercentText->setText(plainNumber(missionPercent) + "%");
}

// Callers pass a clamped index, so the upper end alone is tested; that also covers an empty
// picture list, where index 0 is refused.
void MissionSelect::showPicture(int index) {
    if (missionImage && index < static_cast<int>(missionSprites.size()))
        missionImage->sprite = missionSprites[static_cast<size_t>(index)];
}

// No lock test is needed: the list opens on the achieved count, and a mission is open when its
// index is not above that count.
void MissionSelect::InitMission() {
    showPicture(clampedIndex());
    if (lockImage) lockImage->setActive(false);
    if (selectButton) selectButton->interactable = true;
}

// The index is bounded by the pictures and not by the titles, so with more than five pictures the
// title can be nullptr and the old text stays.
void MissionSelect::MissionName() {
    const char* title = missionTitle(clampedIndex());
    if (title && missionName) missionName->setText(title);
}

void MissionSelect::StarsColor() {
    // The key of the mission shown: with every mission achieved the stored index is one past the
    // last, and no run writes a star key for a mission that does not exist.
    bool done = eng::Prefs::getInt(keys::MissionComplete(clampedIndex()), 0) == 1;
    eng::Color tint = done ? eng::Color{1, 1, 1, 1} : eng::Color{0, 0, 0, 1};
    for (auto& star : Stars)
        if (star) star->color = tint;
}

void MissionSelect::ChangeMission(int step) {
    // Widened, so no step from a scene can overflow the sum.
    long long next = static_cast<long long>(missionIndex) + step;
    int last = std::max(0, static_cast<int>(missionSprites.size()) - 1);
    missionIndex = static_cast<int>(std::clamp<long long>(next, 0, last));
    showPicture(missionIndex);
    // Missions count from 0, so with two achieved index 2 is the next one and open, while index 3
    // is locked.
    bool locked = static_cast<int>(achievedCount()) < missionIndex;
    if (lockImage) lockImage->setActive(locked);
    if (selectButton) selectButton->interactable = !locked;
    eng::Prefs::setInt(keys::missionSelect, clampedIndex());
    MissionName();
    eng::log::info("Player selected index is  ", missionIndex);
    StarsColor();
}

// A player who starts without paging has not gone through ChangeMission(), so the index is stored
// here too.
void MissionSelect::LevelChange() {
    eng::Prefs::setInt(keys::missionSelect, clampedIndex());
    LoadingScreen::open(scenes::MissionScene, LoadingScreen::kCanvas);
}

void MissionSelect::MissionSelectionToMainMenu() {
    eng::Prefs::setInt(keys::Back, 1);
    leftForMenu = true;
    eng::SceneManager::loadScene(scenes::MainMenuNew);
}

void MissionSelect::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }
void MissionSelect::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }
void MissionSelect::RewardVideoOrvek() { sendUnhandled(messages::ShowVideoAdsAchievement_Orvek); }
void MissionSelect::UadsOrvek() { sendUnhandled(messages::UAdsOrvek); }

void MissionSelect::registerType() {
    eng::registerType<MissionSelect>("MissionSelect")
        .field("missionSprites", &MissionSelect::missionSprites)
        .field("missionImage", &MissionSelect::missionImage)
        .field("missionName", &MissionSelect::missionName)
        .field("lockImage", &MissionSelect::lockImage)
        .field("selectButton", &MissionSelect::selectButton)
        .field("cash3Text", &MissionSelect::cash3Text)
        .field("coin3Text", &MissionSelect::coin3Text)
        .field("MispercentText", &MissionSelect::MispercentText)
        .field("Stars", &MissionSelect::Stars)
        .field("missionIndex", &MissionSelect::missionIndex)
        .field("AchievedMission", &MissionSelect::AchievedMission)
        .field("TotalMission", &MissionSelect::TotalMission)
        .field("missionPercent", &MissionSelect::missionPercent)
        .staticField("leftForMenu", &MissionSelect::leftForMenu)
        .action("InitValue", &MissionSelect::InitValue)
        .action("InitMission", &MissionSelect::InitMission)
        .action("MissionName", &MissionSelect::MissionName)
        .action("StarsColor", &MissionSelect::StarsColor)
        .action("ChangeMission", &MissionSelect::ChangeMission)
        .action("LevelChange", &MissionSelect::LevelChange)
        .action("MissionSelectionToMainMenu", &MissionSelect::MissionSelectionToMainMenu)
        .action("showad", &MissionSelect::showad)
        .action("ShowVideoAds", &MissionSelect::ShowVideoAds)
        .action("RewardVideoOrvek", &MissionSelect::RewardVideoOrvek)
        .action("UadsOrvek", &MissionSelect::UadsOrvek);
}

}  // namespace game
