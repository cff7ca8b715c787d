/*
 * Fills the text of two panels each time they are enabled. The task panel looks up the active
 * scene's build index in a table of fixed strings, except in the drift scene, where it joins a
 * prefix to the target held in the record that the stored sub-level selects. The tip panel draws a
 * number and shows the string belonging to it. Without a text reference neither panel writes
 * anything.
 */
#include "game/objects/level_info_texts.hpp"

#include <array>
#include <random>

#include "engine/ui/text.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/levels_management.hpp"

namespace game {

namespace {
// The table begins at build index 5, so a scene's entry is its index minus 5: scene 15 reads entry
// 10, the container patches.
constexpr int kFirstTask = 5, kDriftScene = 25, kFreeRoam = 26;

// Build indices 5 to 26; the drift scene's entry is written from its controller.
constexpr std::array<const char*, 22> kTasks = {
    " COLLECT 3 DIAMONDS ",
    " COLLECT 5 DIAMONDS ",
    " Pick 7 DIAMONDS ",
    " Pick 10 DIAMONDS ",
    " Pick 12 DIAMONDS ",
    " COLLECT 15 DIAMONDS ",
    " COLLECT 17 DIAMONDS ",
    " COLLECT 20 DIAMONDS ",
    " COLLECT 22 DIAMONDS  ",
    " COLLECT 25 DIAMONDS ",
    " HIT 10 CONTAINER PATCHES ",
    " HIT 10 SIGN-BOADS ",
    " HIT 30 SIDE-ROAD-LIGHTS ",
    " COLLIDE WITH 10 HELICOPTERS ",
    " HIT ANY 10 TAXI ",
    " HIT 10 OLD VEHICLES ",
    " HIT ANY 15 SALOON CARS ",
    " HIT 17 COP CARS ",
    " HIT 10 PICK-UPS AND 10 SALOON CARS ",
    " HIT 25 GRAY CARS ",
    nullptr,
    " ENJOY FREE MODE  ",
};
// Ties the table's declared length to the index range: 5 + 22 - 1 = 26. Changing one without the
// other stops the build, but leaving out a string does not, since the array then fills its end
// with null pointers.
static_assert(kFirstTask + kTasks.size() - 1 == kFreeRoam);

constexpr std::array<const char*, 4> kTipTexts = {
    " YOU WILL NOT GET SCORE IF YOU HIT THE TARGETED OBJECT MULTIPLE TIMES ",
    " TO GET MORE SCORE, REPAIR YOUR CAR WITH THE FLIP & REPAIR BUTTON ",
    " FOCUS ON THE TARGETED OBJECT ",
    " TO SUCCESSFULLY COMPLETE THE LEVEL, TIME FACTOR IS IMPORTANT! ",
};
}  // namespace

// ---- LevelInfoPanelTextMgt

std::optional<std::string> LevelInfoPanelTextMgt::taskText(int b) {
    // The drift scene must be turned away before the lookup: its entry, 25 - 5 = 20, is null, and
    // a std::string may not be built from a null pointer.
    if (b < kFirstTask || b > kFreeRoam || b == kDriftScene) return std::nullopt;
    return std::string(kTasks[static_cast<size_t>(b - kFirstTask)]);
}

void LevelInfoPanelTextMgt::OKforInfo() {
    gameObject().setActive(false);
    eng::Time::setTimeScale(1);
}

void LevelInfoPanelTextMgt::onEnable() {
    const int b = eng::SceneManager::activeScene().buildIndex();
    if (b == kDriftScene) {
        driftTask();
        return;
    }
    if (auto t = taskText(b); t && LevelInfoText) LevelInfoText->setText(*t);
}

void LevelInfoPanelTextMgt::driftTask() {
    _levelsManagement = eng::findObjectOfType<LevelsManagement>();
    if (!LevelInfoText) return;
    LevelsManagement* drift = _levelsManagement.get();
    // Sub-levels count from 0, which is also the value used when nothing is stored. With four
    // records, 0 to 3 pass the check below and 4 leaves the text alone.
    const int sub = eng::Prefs::getInt(keys::missionSelect, 0);
    // A stored sub-level outside the records would read past them: the scene's text stays.
    if (!drift || sub < 0 || sub >= static_cast<int>(drift->levelData.size())) {
        eng::log::warn("LevelInfoPanelTextMgt: no drift record ", sub, " to state the target of; the text stays");
        return;
    }
    LevelInfoText->setText(kDriftTask + std::to_string(drift->levelData[static_cast<size_t>(sub)].levelTarget));
}

void LevelInfoPanelTextMgt::registerType() {
    eng::registerType<LevelInfoPanelTextMgt>("LevelInfoPanelTextMgt")
        .field("LevelInfoText", &LevelInfoPanelTextMgt::LevelInfoText)
        .field("_levelsManagement", &LevelInfoPanelTextMgt::_levelsManagement)
        .action("OKforInfo", &LevelInfoPanelTextMgt::OKforInfo);
}

// ---- LevelInfoPanelTextM

const char* LevelInfoPanelTextM::tip(int n) { return n >= 1 && n <= kTips ? kTipTexts[static_cast<size_t>(n - 1)] : ""; }

void LevelInfoPanelTextM::onEnable() {
    // Being static, the generator is seeded once and carries its sequence on over later openings,
    // shared by all panels of this type.
    static std::mt19937 rng{std::random_device{}()};
    // Both bounds are included, so the draw gives 1 to 4 and fits tip, which subtracts 1 to index
    // its array.
    randomNumber = std::uniform_int_distribution<int>(1, kTips)(rng);
    eng::log::info("Random numbr is ", randomNumber);
    if (LevelInfoText) LevelInfoText->setText(tip(randomNumber));
}

void LevelInfoPanelTextM::registerType() {
    eng::registerType<LevelInfoPanelTextM>("LevelInfoPanelTextM")
        .field("LevelInfoText", &LevelInfoPanelTextM::LevelInfoText)
        .field("randomNumber", &LevelInfoPanelTextM::randomNumber);
}

}  // namespace game
