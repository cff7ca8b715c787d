/*
 * Turns a car's entry into a verdict: the speedometer's reading is rounded into khmSpeed, shown,
 * and compared with the entry of speedTargetarr that the object's name selects. awake writes the
 * sign beforehand, and onEnable finds the level controller that onTriggerEnter reports to. A
 * passed trap first switches itself off, then counts a hit if it is set to, and last has the
 * controller check the task.
 */
#include "game/objects/speed_captured.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/hit_scoring.hpp"
#include "game/vehicles/speedometer_handler.hpp"

namespace game {

namespace {
void show(eng::Component* c) {
    if (c) c->gameObject().setActive(true);
}
}  // namespace

// The whole name must parse: with a count of 8, "3" gives 3, while "3a", "-1", "8", an empty name
// and a number too large for size_t all give none.
std::optional<std::size_t> SpeedCaptured::indexOf(const std::string& name, std::size_t count) {
    std::size_t v = 0;
    const char* end = name.data() + name.size();
    auto [p, ec] = std::from_chars(name.data(), end, v);
    if (name.empty() || ec != std::errc{} || p != end || v >= count) return std::nullopt;
    return v;
}

std::string SpeedCaptured::signText(float required) {
    char buf[32];
    // %g drops trailing zeros, so 72.5 keeps its fraction while 80 prints without a point.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(required));
    return std::string(buf) + "KM/H";
}

std::optional<std::size_t> SpeedCaptured::ownIndex() {
    auto index = indexOf(gameObject().name(), speedTargetarr.size());
    if (!index && !warned_) {
        // Once per trap: it would otherwise read outside the required speeds on every pass.
        warned_ = true;
        eng::log::warn("SpeedCaptured: trap '", gameObject().name(), "' is not an index of its ", speedTargetarr.size(),
                       " required speeds; it shows no sign and judges nothing");
    }
    return index;
}

void SpeedCaptured::awake() {
    const auto index = ownIndex();
    // A trap numbered 8 or higher gets no sign text but is still judged in onTriggerEnter.
    if (!index || *index >= kLabelledTraps) return;
    eng::ui::Text* label = gameObject().getComponentInChildren<eng::ui::Text>(true);
    if (label) label->setText(signText(speedTargetarr[*index]));
}

void SpeedCaptured::onEnable() { _LevelManager = kit::findLevelController<ManagingLevel>(); }

void SpeedCaptured::onTriggerEnter(eng::Collider& other) {
    // The collider's own object, not its root: the car's body collider sits on its tagged root.
    if (!other.gameObject().compareTag(tags::Car)) return;
    if (!gameObject().activeInHierarchy()) return;  // used up; a queued event of the same pass
    const float raw = sped_ ? sped_->speed : 0.0f;
    // A NaN would compare as not slower than the target and pass the trap, so a non-finite reading
    // becomes 0. The rounded value is also the one judged: 79.6 becomes 80 and passes a required
    // 80.
    khmSpeed = static_cast<float>(eng::roundHalfEven(std::isfinite(raw) ? raw : 0.0f));
    if (carSpeedText) {
        show(carSpeedText.get());
        carSpeedText->setText(std::to_string(eng::roundToInt(khmSpeed)) + " KMH");
    }
    // Looked up after the speed is shown, so a trap with an unusable name still displays the
    // reading.
    const auto index = ownIndex();
    if (!index) return;
    show(carSpeedBG.get());
    show(SpeedCheck.get());
    if (khmSpeed < speedTargetarr[*index]) {
        if (SpeedCheck) SpeedCheck->setText("You are Slow");
        return;
    }
    if (SpeedCheck) SpeedCheck->setText("Great Speed");
    // Used up even when no level controller was found; in that case nothing is reported.
    gameObject().setActive(false);
    ManagingLevel* level = _LevelManager.get();
    if (!level) return;
    if (countsAsHit) HitReport::count(*level);
    level->IsTaskComplete(eng::SceneManager::activeScene().buildIndex());
}

void SpeedCaptured::registerType() {
    eng::registerType<SpeedCaptured>("SpeedCaptured")
        .field("carSpeedText", &SpeedCaptured::carSpeedText)
        .field("sped_", &SpeedCaptured::sped_)
        .field("khmSpeed", &SpeedCaptured::khmSpeed)
        .field("speedTargetarr", &SpeedCaptured::speedTargetarr)
        .field("SpeedCheck", &SpeedCaptured::SpeedCheck)
        .field("carSpeedBG", &SpeedCaptured::carSpeedBG)
        .field("_LevelManager", &SpeedCaptured::_LevelManager)
        .field("countsAsHit", &SpeedCaptured::countsAsHit);
}

}  // namespace game
