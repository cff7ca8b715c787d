// Levels won by driving: the real car through real physics, steered at the targets left by a
// small controller over the pad axes, the scorers reporting as the car meets them. Each case
// checks the win panel, a single payment and the stored progress.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/traffic/traffic_car.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/hit_scoring.hpp"
#include "level_driver.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

using Targets = std::function<std::vector<Vec3>(LevelPlay&, ManagingLevel&)>;

// The first child of each placed target, while its trigger still counts (diamonds, containers).
std::vector<Vec3> placedLeft(LevelPlay&, ManagingLevel& m) {
    std::vector<Vec3> out;
    for (auto& o : m.breakingObject)
        if (GameObject* c = o ? o->child(0) : nullptr; c && c->activeInHierarchy())
            if (auto* col = c->getComponent<Collider>(); col && col->enabled()) out.push_back(c->transform().position());
    return out;
}
template <class Scorer>
std::vector<Vec3> unhit(const std::vector<Ref<GameObject>>& list) {
    std::vector<Vec3> out;
    for (auto& o : list)
        if (auto* s = o ? o->getComponent<Scorer>() : nullptr; s && !s->isIsCollided) out.push_back(o->transform().position());
    return out;
}
std::vector<Vec3> helicoptersLeft(LevelPlay& p, ManagingLevel&) {
    std::vector<Vec3> out;
    for (auto* h : p.engine.findObjectsOfType<helicoptorScoring>())
        if (h->gameObject().tag() == "PickUp") out.push_back(h->transform().position());
    return out;
}
std::vector<Vec3> trafficLeft(LevelPlay& p, ManagingLevel&) {
    std::vector<Vec3> out;
    if (auto* spawner = p.engine.findObjectOfType<TrafficSpawner>())
        for (TrafficCar* c : spawner->activeCars())
            if (auto* s = c->gameObject().getComponent<CarScores>(); s && s->enabled() && !s->isIsCollided)
                out.push_back(c->transform().position());
    return out;
}

struct Case {
    const char* scene;
    const char* key;  // the progress key the level advances
    int keyDefault, progressAfter, coins;
    float cruise;
    double limit;  // seconds of driving allowed (within the level's countdown)
    Targets left;
};

}  // namespace

TEST(LevelDrive, EachTargetKindIsWonByDrivingAndPaysOnce) {
    const Case cases[] = {
        {"Level 1", keys::LevelComplete, 1, 2, 3000, 14, 60, placedLeft},
        {"Level 11", keys::LevelCompleteNew, 11, 12, 5000, 12, 140, placedLeft},
        {"Level 12", keys::LevelCompleteNew, 11, 13, 5000, 12, 140,
         [](LevelPlay&, ManagingLevel& m) { return unhit<SignBoardScoring>(m.SignBoads); }},
        {"Level 13", keys::LevelCompleteNew, 11, 14, 5000, 12, 135,
         [](LevelPlay&, ManagingLevel& m) { return unhit<lightScoring>(m.Lights); }},
        {"Level 14", keys::LevelCompleteNew, 11, 15, 5000, 12, 130, helicoptersLeft},
        {"Level 15", keys::LevelCompleteNew, 11, 16, 5000, 12, 125, trafficLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        LevelPlay play;
        Prefs::setInt(keys::Coins, 0);
        ASSERT_TRUE(play.open(c.scene));
        play.frames(2);
        ASSERT_NE(play.car(), nullptr);
        ManagingLevel* m = kit::findLevelController<ManagingLevel>().get();
        ASSERT_NE(m, nullptr);
        GameObject* win = kit::popUpPanel(kit::findPopUpContainer(), kit::PopUp::Win);
        Driver driver{c.cruise};
        int frames = 0;
        const int limit = static_cast<int>(c.limit * 60);
        for (; frames < limit && !m->completed(); ++frames) {
            std::vector<Vec3> left = c.left(play, *m);
            if (const Vec3* to = Driver::nearest(left, play.car()->transform().position())) driver.toward(*play.car(), *to);
            play.frames(1);
        }
        Input::setAxis("Horizontal", 0);
        Input::setAxis("Vertical", -1);
        EXPECT_TRUE(m->completed()) << m->hittingobjects << " of " << m->totalObj << " in " << frames / 60 << " s";
        play.seconds(3.2);
        EXPECT_TRUE(win->activeSelf());
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_EQ(Prefs::getInt(keys::Coins, 0), c.coins);
        EXPECT_EQ(Prefs::getInt(c.key, c.keyDefault), c.progressAfter);
        if (std::string(c.key) != keys::LevelComplete) {
            EXPECT_EQ(Prefs::getInt(keys::LevelComplete, 1), 1);
        }
        // Targets met after the win (the car still rolls while the panel opens) pay nothing more.
        Time::setTimeScale(1);
        play.seconds(1);
        EXPECT_EQ(Prefs::getInt(keys::Coins, 0), c.coins);
        Input::reset();
    }
}
