// The shipped ring course "Ring Run": its rings stand in a chain each facing the next, the car
// starts at the first facing the second, and the course is won by driving the real car through
// every ring in order, paying the rings once and leaving the career where it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/rings.hpp"
#include "level_driver.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

constexpr const char* kCourse = "Ring Run";

Vec3 flat(const Vec3& v) { return projectOnPlane(v, Vec3::up()).normalized(); }

// The ring to take next: the one tagged "PickUp" (the first ring carries the tag on its hoop).
GameObject* nextRing(LevelManager& m) {
    for (auto& r : m.ringsobject)
        if (r && r->activeInHierarchy() && (r->tag() == "PickUp" || r->child(0)->tag() == "PickUp")) return r.get();
    return nullptr;
}

}  // namespace

TEST(RingCourse, RingsStandInAChainEachFacingTheNextAndTheCarStartsAtTheFirst) {
    LevelPlay play;
    ASSERT_TRUE(play.open(kCourse));
    EXPECT_EQ(SceneManager::activeScene().buildIndex(), 32);
    auto* m = kit::findLevelController<LevelManager>().get();
    ASSERT_NE(m, nullptr);
    const size_t n = m->ringPosition.size();
    ASSERT_GE(n, 10u);
    ASSERT_EQ(m->ringsobject.size(), n);
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        GameObject* r = m->ringsobject[i].get();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->child(0)->name(), std::to_string(i));
        EXPECT_LT(distance(r->transform().position(), m->ringPosition[i]), 1e-3f);
        EXPECT_NEAR(dot(r->transform().up(), Vec3::up()), 1.0f, 1e-3f);  // upright hoops
        EXPECT_EQ(r->child(0)->getComponent<MeshRenderer>()->shape, PrimitiveShape::Torus);
        // Each faces the next along the ground; the last looks back at the one before.
        const Vec3 toward = i + 1 < n ? m->ringPosition[i + 1] - m->ringPosition[i] : m->ringPosition[i - 1] - m->ringPosition[i];
        EXPECT_NEAR(dot(r->transform().forward(), flat(toward)), 1.0f, 1e-3f);
    }
    play.frames(2);
    VehicleController* car = play.car();
    ASSERT_NE(car, nullptr);
    EXPECT_LT(distance(projectOnPlane(car->transform().position() - m->ringPosition[0], Vec3::up()), {}), 0.5f);
    EXPECT_NEAR(dot(car->transform().forward(), flat(m->ringPosition[1] - m->ringPosition[0])), 1.0f, 1e-3f);
    EXPECT_EQ(play.engine.find("Task HUD/Ring Total")->getComponent<ui::Text>()->text(), "/ " + std::to_string(n));
}

TEST(RingCourse, DrivenThroughEveryRingInOrderItIsWonPaidOnceAndLeavesTheCareerAlone) {
    LevelPlay play;
    Prefs::setInt(keys::Coins, 0);
    Prefs::setInt(keys::LevelComplete, 3);
    ASSERT_TRUE(play.open(kCourse));
    play.frames(2);
    VehicleController* car = play.car();
    ASSERT_NE(car, nullptr);
    LevelManager* m = kit::findLevelController<LevelManager>().get();
    ASSERT_NE(m, nullptr);
    const int n = static_cast<int>(m->ringPosition.size());
    auto* count = play.engine.find("Task HUD/Ring Count")->getComponent<ui::Text>();
    GameObject* win = kit::popUpPanel(kit::findPopUpContainer(), kit::PopUp::Win);
    Driver driver{14};
    int frames = 0, seen = -1;
    for (; frames < 75 * 60 && !m->completed(); ++frames) {
        if (m->collectedRings != seen) {
            // Exactly the ring to take next is tinted and tagged; the ones taken are gone.
            seen = m->collectedRings;
            SCOPED_TRACE(seen);
            EXPECT_EQ(count->text(), seen == 0 ? "0" : std::to_string(seen));
            for (int i = 0; i < n; ++i) {
                GameObject* r = m->ringsobject[static_cast<size_t>(i)].get();
                EXPECT_EQ(r->activeSelf(), i >= seen);
                if (i == seen && i > 0) {
                    EXPECT_EQ(r->tag(), "PickUp");
                    EXPECT_EQ(r->child(0)->getComponent<MeshRenderer>()->color, rings::kNextRingTint);
                }
            }
        }
        GameObject* next = nextRing(*m);
        ASSERT_NE(next, nullptr) << "no ring to drive at after " << m->collectedRings;
        driver.toward(*car, next->child(0)->transform().position());
        play.frames(1);
    }
    Input::setAxis("Horizontal", 0);
    Input::setAxis("Vertical", -1);
    ASSERT_TRUE(m->completed()) << m->collectedRings << " of " << n << " rings in " << frames / 60 << " s";
    EXPECT_EQ(count->text(), std::to_string(n));
    play.seconds(4.8);
    EXPECT_FALSE(win->activeSelf());
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), 0);
    play.seconds(0.4);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_FALSE(win->transform().find("Next Level")->gameObject().activeSelf());  // no level follows a course
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), n * LevelManager::kCoinsPerRing);
    EXPECT_EQ(Prefs::getInt(keys::LevelComplete, 1), 3);  // past the career: no career progress
    Time::setTimeScale(1);
    play.seconds(1);
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), n * LevelManager::kCoinsPerRing);
}
