/*
 * Runs one mission: the player's car picks up cash, time and bounties until the goal is met or the
 * countdown runs out. awake() takes the mission from the missionSelect key and resets the
 * counters; update() then ties the car to the run, moves the pickup marker and checks for failure
 * and completion. MoneyCollector on the car passes trigger contacts to collect(), which changes
 * the counters those checks read. Both endings stop game time, show a panel and clear the run.
 */
#include "game/missions/money_collection.hpp"

#include <algorithm>
#include <ctime>
#include <limits>

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_driver.hpp"
#include "game/flow/names.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/level/kit.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

// Static, so values from an earlier run are still here when a scene loads; awake() sets all four
// anew.
int MoneyCollection::onscreencash = 0;
int MoneyCollection::bounties = 0;
int MoneyCollection::missionNumber = 0;
float MoneyCollection::missionCount = 0;

namespace {
// Indexed by mission number; a row holds the cash, the bounties and the time bonuses a run must
// reach. Mission 2 needs 50000 in cash, 12 bounties and 7 time pickups.
constexpr MoneyCollection::Goal kGoals[MoneyCollection::kMissionCount] = {
    {15000, 0, 0},   // "Cash Hunt"
    {35000, 12, 0},  // "Bounty Collection"
    {50000, 12, 7},  // "Survival of Fastest"
    {60000, 0, 0},   // "Beat the Speed"
    {70000, 10, 5},  // "Mega Mission"
};

struct CashTag {
    const char* tag;
    int amount;
};
// The bags' worth is what the run pays, not what the tag's name says.
constexpr CashTag kCash[] = {
    {tags::Cash500, 500},     {tags::Cash1000, 1000},   {tags::Cash1500, 2500},   {tags::Cash2000, 5000},
    {tags::Cash2500, 10000},  {tags::Cash5000, 10000},  {tags::Cash10000, 10000},
};

// Matches the rows of kGoals that have a bounty goal. A row that gains one has to be named here
// too, or LevelCompletion() ignores its count.
bool asksBounties(int mission) { return mission == 1 || mission == 2 || mission == 4; }

void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

void sendUnhandled(const char* message) {
    kit::sendAdvert(message);
    eng::log::debug("MoneyCollection: \"", message, "\" has no advert behind it; nothing is shown");
}

// Builds text such as " 05.March.2024", with a leading space. tm_mon counts from 0 and so serves
// as an index, while tm_year counts from 1900 and needs that added.
std::string today() {
    static const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[8];
    std::snprintf(day, sizeof day, "%02d", local.tm_mday);
    return std::string(" ") + day + "." + kMonths[std::clamp(local.tm_mon, 0, 11)] + "." +
           std::to_string(local.tm_year + 1900);
}
}  // namespace

// The mission number comes from the store and can be out of range, so callers must be ready for
// nullptr.
const MoneyCollection::Goal* MoneyCollection::goal(int mission) {
    return mission >= 0 && mission < kMissionCount ? &kGoals[mission] : nullptr;
}

// A result of 0 means the tag is no cash bag, and collect() branches on that, so an entry in the
// table needs a non-zero amount.
int MoneyCollection::cashFor(const std::string& tag) {
    for (const CashTag& c : kCash)
        if (tag == c.tag) return c.amount;
    return 0;
}

// Leaves missionNumber and timerCounter alone. The zeroed cash is below every mission's goal,
// which keeps LevelCompletion() from firing again on a following update.
void MoneyCollection::clearRun() {
    onscreencash = 0;
    bounties = 0;
    missionCount = 0;
}

void MoneyCollection::awake() {
    onscreencash = 0;
    bounties = 0;
    // Keeps the achieved count as it stood when the run began; SetMissionCount() compares the
    // mission against it.
    missionCount = eng::Prefs::getFloat(keys::countMission, 0);
    missionNumber = eng::Prefs::getInt(keys::missionSelect, 0);
    if (!goal(missionNumber))
        eng::log::warn("MoneyCollection: \"missionSelect\" holds ", missionNumber,
                       ", which is no mission; this run cannot be won");
    if (missionGet.empty()) {
        eng::log::error("MoneyCollection \"", gameObject().path(), "\": no mission groups (missionGet)");
    } else {
        int last = static_cast<int>(missionGet.size()) - 1;
        show(missionGet[static_cast<size_t>(std::clamp(missionNumber, 0, last))], true);
    }
    // Pause, failure and completion leave the time scale at 0, so a new run has to start time
    // again.
    eng::Time::setTimeScale(1);
    if (collectedBounties) {
        collectedBounties->gameObject().setActive(true);
        collectedBounties->setText("0/" + std::to_string(onScreenBounties));
    }
    if (targetText) targetText->setText("Target: $" + std::to_string(target));
    if (DateTime) DateTime->setText(today());
    if (ringCalculatorText)
        if (eng::GameObject* parent = ringCalculatorText->gameObject().parent())
            if (eng::GameObject* first = parent->child(0)) first->setActive(true);
}

void MoneyCollection::onEnable() { kit::sendAdvert(messages::CacheInterstitialNew); }

void MoneyCollection::start() {
    bagValue = 500;
    timerCounter = 0;
    AiCar = eng::findWithTag(tags::Chaser);
    if (AiCar)
        AiCar->setActive(true);
    else
        eng::log::warn("MoneyCollection: no chasing car (tag \"Chaser\") in this scene");
    if (!_gametimerInstance) eng::log::error("MoneyCollection \"", gameObject().path(), "\": no level countdown");
}

void MoneyCollection::update() {
    followTheCar();
    guideToNearestPickup();
    if (noticeLeft_ > 0) {
        noticeLeft_ -= eng::Time::deltaTime();
        if (noticeLeft_ <= 0 && onTriggerText) onTriggerText->gameObject().setActive(false);
    }
    // Failure is checked first: if the countdown ends in the frame the goal is reached,
    // onlevelFail() clears the cash and LevelCompletion() finds it below the target.
    onlevelFail();
    LevelCompletion();
}

void MoneyCollection::followTheCar() {
    // The spawner puts the player's car in on the first frame: from then on its pickups come
    // here, and the chasing car goes after it.
    VehicleMenu* menu = VehicleMenu::_instance.get();
    eng::GameObject* car = menu ? menu->newVehicle.get() : nullptr;
    if (!car) return;
    // Done once per run. A collector already on the car is reused, so a pickup is not reported
    // through two of them.
    if (!carHooked_) {
        auto* relay = car->getComponent<MoneyCollector>();
        if (!relay) relay = car->addComponent<MoneyCollector>();
        relay->run = this;
        carHooked_ = true;
    }
    // The chaser gets the car while it has no target; a target set elsewhere is kept.
    if (AiCar)
        if (auto* driver = AiCar->getComponentInChildren<eng::ChaseDriver>(true))
            if (!driver->target) driver->target = car;
}

// Measures the straight distance to each active child of each active group and keeps the smallest:
// 40, 12 and 25 give the pickup at 12. Groups that are switched off take no part, and of two equal
// distances the earlier one wins.
void MoneyCollection::guideToNearestPickup() {
    VehicleMenu* menu = VehicleMenu::_instance.get();
    eng::GameObject* car = menu ? menu->newVehicle.get() : nullptr;
    if (!nextPickupMarker || !car) return;
    const eng::Vec3 from = car->transform().position();
    const eng::GameObject* nearest = nullptr;
    float best = 0;
    for (const eng::Ref<eng::GameObject>& group : missionGet) {
        if (!group || !group->activeInHierarchy()) continue;
        for (int i = 0; i < group->childCount(); ++i) {
            const eng::GameObject* pickup = group->child(i);
            if (!pickup->activeSelf()) continue;  // taken
            const float d = (pickup->transform().position() - from).length();
            if (!nearest || d < best) nearest = pickup, best = d;
        }
    }
    // With every pickup taken the marker stays where the last one was.
    if (nearest) nextPickupMarker->transform().setPosition(nearest->transform().position());
}

// A new notice replaces the one on show and restarts its time; update() counts that down and hides
// the text.
void MoneyCollection::notice(const std::string& what) {
    if (!onTriggerText) return;
    onTriggerText->setText(what);
    onTriggerText->gameObject().setActive(true);
    noticeLeft_ = kNoticeSeconds;
}

// Avoids overflow by comparing with top - amount before adding: with 2147480000 stored, 10000 more
// would pass 2147483647, so the total stops there. This holds for amounts of zero or more.
void MoneyCollection::addToTotal(const char* key, int amount) {
    int stored = eng::Prefs::getInt(key, 0);
    if (stored < 0) {
        eng::log::error("MoneyCollection: the stored total \"", key, "\" is damaged (", stored, "); it starts again at 0");
        stored = 0;
    }
    constexpr int top = std::numeric_limits<int>::max();
    eng::Prefs::setInt(key, stored > top - amount ? top : stored + amount);
}

void MoneyCollection::onTriggerEnter(eng::Collider& other) { collect(other.gameObject()); }

// Sorts the touched object by its tag. A pickup is deactivated before it is counted, which also
// marks it as taken for guideToNearestPickup(). An object with another tag stays active and
// changes no count.
void MoneyCollection::collect(eng::GameObject& met) {
    const std::string& tag = met.tag();
    if (int cash = cashFor(tag)) {
        met.setActive(false);
        onscreencash += cash;
        // Paid into the stored total at once, so the cash is kept even when the run fails;
        // clearRun() zeroes just the run's own counter.
        addToTotal(keys::Cash, cash);
        notice("+$" + std::to_string(cash));
    } else if (tag == tags::Timer || tag == tags::Time2) {
        met.setActive(false);
        if (_gametimerInstance) _gametimerInstance->gameTimer += kTimeBonus;
        ++timerCounter;
        notice("+30 SEC");
    } else if (tag == tags::Bounty) {
        met.setActive(false);
        ++bounties;
        std::string count = std::to_string(bounties) + "/" + std::to_string(onScreenBounties);
        if (collectedBounties) collectedBounties->setText(count);
        addToTotal(keys::Bounty, 1);
        notice("BOUNTY " + count);
    }
    if (ringCalculatorText) ringCalculatorText->setText("$  " + std::to_string(onscreencash));
    if (targetText) targetText->setText("Target: $" + std::to_string(target));
}

void MoneyCollection::onlevelFail() {
    if (!_gametimerInstance) {
        if (!timerMissingLogged_) eng::log::error("MoneyCollection: without its countdown this run never fails");
        timerMissingLogged_ = true;
        return;
    }
    if (!_gametimerInstance->isGameOver) return;
    eng::Time::setTimeScale(0);
    // This point is reached on each update while the countdown is over, so the volume is cut on
    // the first pass alone, before the panel is up.
    if (LevelFailPanel && !LevelFailPanel->activeSelf()) eng::AudioListener::setVolume(0);
    show(LevelFailPanel, true);
    clearRun();
}

void MoneyCollection::refreshTexts() {
    if (targetText) targetText->setText("Target: $" + std::to_string(target));
    if (!collectedBounties) return;
    // A mission without bounties shows no bounty count, as it shows no bounty icon.
    collectedBounties->gameObject().setActive(asksBounties(missionNumber));
    if (asksBounties(missionNumber))
        collectedBounties->setText(std::to_string(bounties) + "/" + std::to_string(onScreenBounties));
}

// Copies the mission's goal into target and onScreenBounties, then leaves at the first condition
// not met. Mission 1 needs 35000 in cash and 12 bounties; its time bonus goal of 0 passes at once.
void MoneyCollection::LevelCompletion() {
    const Goal* g = goal(missionNumber);
    if (!g) return;
    target = g->cash;
    if (asksBounties(missionNumber)) onScreenBounties = g->bounties;
    refreshTexts();
    if (bountiesImage) bountiesImage->gameObject().setActive(asksBounties(missionNumber));
    if (missionNumber == 2 && missionGet.size() > 1) show(missionGet[1], false);
    if (timerCounter < g->timeBonuses) return;
    if (onscreencash < target) return;
    if (asksBounties(missionNumber) && bounties < onScreenBounties) return;
    eng::AudioListener::setVolume(0);
    show(LevelCompletePanel, true);
    eng::Time::setTimeScale(0);
    // Must run before clearRun(), which zeroes missionCount. Replaying mission 0 with three
    // achieved compares 3 <= 0 and adds nothing; after clearing it would compare 0 <= 0 and raise
    // the stored count.
    SetMissionCount();
    clearRun();
}

void MoneyCollection::SetMissionCount() {
    // The stars of the list light for a mission once it has been completed.
    eng::Prefs::setInt(keys::MissionComplete(missionNumber), 1);
    // A mission raises the count if its index is not below the count the run began with: count 2
    // and mission 2 store 3, while a replay of mission 1 leaves 2.
    if (missionCount <= static_cast<float>(missionNumber))
        eng::Prefs::setFloat(keys::countMission, eng::Prefs::getFloat(keys::countMission, 0) + 1);
}

void MoneyCollection::onClickPause() {
    eng::Time::setTimeScale(0);
    eng::AudioListener::setVolume(0);
    show(LevelPausePanel, true);
}

// Leaving gives time back: the panels that lead here stopped it, and the menus and the loading
// canvas run on game time.
void MoneyCollection::onClickMenu() {
    eng::Time::setTimeScale(1);
    eng::SceneManager::loadScene(scenes::MainMenuNew);
}

void MoneyCollection::backToLevelSelection() {
    show(LevelCompletePanel, false);
    eng::Time::setTimeScale(1);
    eng::SceneManager::loadScene(scenes::LevelSelection);
}

void MoneyCollection::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }
void MoneyCollection::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }
void MoneyCollection::RewardVideoOrvek() { sendUnhandled(messages::ShowVideoAdsAchievement_Orvek); }
void MoneyCollection::IntertialOrvek() { sendUnhandled(messages::Intertial); }
void MoneyCollection::UadsOrvek() { sendUnhandled(messages::UAdsOrvek); }

void MoneyCollection::registerType() {
    eng::registerType<MoneyCollection>("MoneyCollection")
        .staticField("onscreencash", &MoneyCollection::onscreencash)
        .staticField("bounties", &MoneyCollection::bounties)
        .staticField("missionNumber", &MoneyCollection::missionNumber)
        .staticField("missionCount", &MoneyCollection::missionCount)
        .field("target", &MoneyCollection::target)
        .field("onScreenBounties", &MoneyCollection::onScreenBounties)
        .field("bagValue", &MoneyCollection::bagValue)
        .field("timerCounter", &MoneyCollection::timerCounter)
        .field("AiCar", &MoneyCollection::AiCar)
        .field("nextPickupMarker", &MoneyCollection::nextPickupMarker)
        .field("_gametimerInstance", &MoneyCollection::_gametimerInstance)
        .field("missionGet", &MoneyCollection::missionGet)
        .field("LevelCompletePanel", &MoneyCollection::LevelCompletePanel)
        .field("LevelPausePanel", &MoneyCollection::LevelPausePanel)
        .field("LevelFailPanel", &MoneyCollection::LevelFailPanel)
        .field("ringCalculatorText", &MoneyCollection::ringCalculatorText)
        .field("targetText", &MoneyCollection::targetText)
        .field("collectedBounties", &MoneyCollection::collectedBounties)
        .field("DateTime", &MoneyCollection::DateTime)
        .field("onTriggerText", &MoneyCollection::onTriggerText)
        .field("bountiesImage", &MoneyCollection::bountiesImage)
        .action("onlevelFail", &MoneyCollection::onlevelFail)
        .action("LevelCompletion", &MoneyCollection::LevelCompletion)
        .action("SetMissionCount", &MoneyCollection::SetMissionCount)
        .action("onClickPause", &MoneyCollection::onClickPause)
        .action("onClickMenu", &MoneyCollection::onClickMenu)
        .action("backToLevelSelection", &MoneyCollection::backToLevelSelection)
        .action("showad", &MoneyCollection::showad)
        .action("ShowVideoAds", &MoneyCollection::ShowVideoAds)
        .action("RewardVideoOrvek", &MoneyCollection::RewardVideoOrvek)
        .action("IntertialOrvek", &MoneyCollection::IntertialOrvek)
        .action("UadsOrvek", &MoneyCollection::UadsOrvek);
}

// Sits on the player's car, put there by followTheCar(), and hands the car's trigger contacts to
// the run; with no run set they are dropped.
void MoneyCollector::onTriggerEnter(eng::Collider& other) {
    if (run) run->onTriggerEnter(other);
}

void MoneyCollector::registerType() {
    eng::registerType<MoneyCollector>("MoneyCollector").field("run", &MoneyCollector::run);
}

}  // namespace game
