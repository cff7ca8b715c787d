// The out-of-bounds respawn in the shipped scenes: the threshold volumes, the height test with
// its rounding, the place, heading and stop of the respawn, the repair two seconds later, the
// drift scene's own respawn, and free roaming without any.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/vehicle/vehicle_damage.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/drift_spawn_holder.hpp"
#include "game/objects/spawn_thresh.hpp"
#include "game/objects/threshold_spawner.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

struct Respawn : ::testing::Test, LevelPlay {
    ManagingLevel* level() { return kit::findLevelController<ManagingLevel>().get(); }
    GameObject& carObject() { return car()->gameObject(); }
    Collider* carCollider() { return carObject().getComponentInChildren<Collider>(); }
    bool openAndStart(const std::string& scene, int missionSelect = 0) {
        if (!open(scene, 0, missionSelect)) return false;
        frames(2);
        return car() != nullptr;
    }
    void take(int i) {
        GameObject* holder = level()->breakingObject.at(static_cast<size_t>(i)).get();
        PhysicsWorld::current().reportTriggerEnter(*carCollider(), *holder->child(0)->getComponent<Collider>());
    }
    // A stand-in for the car without a body, so it stays at the height a case puts it.
    template <class T>
    T* standIn(const Vec3& at) {
        GameObject* o = engine.createObject("Stand-in Car");
        o->setTag("Car");
        o->transform().setPosition(at);
        return o->addComponent<T>();
    }
    // 1 when the two rotations are the same turn (q and -q included).
    static float sameTurn(const Quat& a, const Quat& b) {
        return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    }
    // Frames until the respawn has put the car back (SpawnThresh::count grew); false after 10 s.
    bool untilRespawn(int countBefore) {
        for (int i = 0; i < 600; ++i) {
            frames(1);
            if (SpawnThresh::count > countBefore) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(Respawn, TheRoundedHeightDecidesAndOnlyAnArmedThresholdFires) {
    ASSERT_TRUE(openAndStart("Level 4"));
    struct Case { bool armed; float height; bool respawns; } cases[] = {
        {false, -40, false},  // however low, without a threshold volume
        {true, 1.4f, true},   // rounds to 1, the limit
        {true, 1.5f, false},  // rounds to 2
        {true, 0.5f, true},   // rounds to 0 (halves to even)
        {true, 2.5f, false},  // rounds to 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        auto* s = standIn<SpawnThresh>({0, c.height, 0});
        SpawnThresh::count = 0;
        ThresholdSpawner::Threshold = c.armed;
        frames(1);
        EXPECT_EQ(s->fallLimit, 1.0f);
        EXPECT_EQ(SpawnThresh::count, c.respawns ? 1 : 0);
        frames(3);  // the second step, a physics step later
        EXPECT_EQ(ThresholdSpawner::Threshold, c.armed && !c.respawns);
        EXPECT_EQ(SpawnThresh::count, c.respawns ? 1 : 0);  // once per fall
        engine.destroyImmediate(&s->gameObject());
    }
}

TEST_F(Respawn, TheRespawnIndexComesFromTheLastDiamondsName) {
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"5", 5}, {"24", 24}, {"31", 24}, {"", 0}, {"-2", 0}};
    for (auto& [name, index] : cases) EXPECT_EQ(SpawnThresh::indexFor(name), index) << name;
}

TEST_F(Respawn, ACarThatFallsOffTheLevelIsPutBackAboveItsLastDiamondFacingItStoppedAndRepairedLater) {
    ASSERT_TRUE(openAndStart("Level 4"));  // ten diamonds
    ManagingLevel* m = level();
    for (int i : {0, 3, 5}) take(i);
    const Quat facing = diamondScoring::playerRotation;
    auto* damage = carObject().getComponent<VehicleDamage>();
    ASSERT_NE(damage, nullptr);
    damage->dent(carObject().transform().position(), {0, 0, 1}, 0.2f);
    EXPECT_FALSE(ThresholdSpawner::Threshold);

    place({260, 2, 0}, 90);  // past the east edge of the ground: it falls through the catcher
    ASSERT_TRUE(untilRespawn(0));
    EXPECT_EQ(SpawnThresh::count, 1);
    const Vec3 expected = m->breakingObjectPosition[5]->position() + Vec3{0, 5, 0};
    EXPECT_LT((carObject().transform().position() - expected).length(), 1e-3f);
    frames(1);  // the next physics step: heading and stop
    EXPECT_FALSE(ThresholdSpawner::Threshold);
    EXPECT_NEAR(sameTurn(carObject().transform().rotation(), facing), 1.0f, 1e-4f);
    EXPECT_LT(car()->body()->velocity().length(), 1e-4f);
    EXPECT_EQ(carObject().getComponent<SpawnThresh>()->clampVal, 5);
    seconds(1.9);
    EXPECT_TRUE(damage->damaged());
    seconds(0.2);
    EXPECT_FALSE(damage->damaged());
    seconds(2);
    EXPECT_EQ(SpawnThresh::count, 1);  // it lands on the ground and stays
}

TEST_F(Respawn, BeforeAnyDiamondTheCarReturnsAbovePositionZeroUnturned) {
    ASSERT_TRUE(openAndStart("Level 1"));
    place({0, 2, -260}, 180);
    ASSERT_TRUE(untilRespawn(0));
    EXPECT_LT((carObject().transform().position() - (level()->breakingObjectPosition[0]->position() + Vec3{0, 5, 0})).length(), 1e-3f);
    frames(1);
    EXPECT_NEAR(sameTurn(carObject().transform().rotation(), Quat::identity()), 1.0f, 1e-4f);
}

TEST_F(Respawn, ANamePastTheEndOfTheLevelsDiamondsTakesTheLastAndNoneStopsTheCarWhereItIs) {
    ASSERT_TRUE(openAndStart("Level 1"));  // three diamonds
    ManagingLevel* m = level();
    auto* s = standIn<SpawnThresh>({0, 0, 0});
    frames(1);
    diamondScoring::DiamongName = "7";  // left from a longer level
    ThresholdSpawner::Threshold = true;
    frames(1);
    EXPECT_EQ(s->clampVal, 2);
    EXPECT_LT((s->transform().position() - (m->breakingObjectPosition[2]->position() + Vec3{0, 5, 0})).length(), 1e-3f);

    frames(2);  // the second step
    m->breakingObjectPosition.clear();
    s->transform().setPosition({4, 0, 4});
    ThresholdSpawner::Threshold = true;
    frames(3);
    EXPECT_EQ(SpawnThresh::count, 2);
    EXPECT_EQ(s->transform().position(), (Vec3{4, 0, 4}));
    EXPECT_FALSE(ThresholdSpawner::Threshold);
}

TEST_F(Respawn, OnlyThePlayersCarArmsTheThresholdVolume) {
    ASSERT_TRUE(openAndStart("Level 2"));
    GameObject* catcher = engine.find("Level Base/Fall Catcher");
    ASSERT_NE(catcher, nullptr);
    auto* volume = catcher->getComponent<BoxCollider>();
    auto* prop = engine.createObject("Crate")->addComponent<BoxCollider>();
    PhysicsWorld::current().reportTriggerEnter(*prop, *volume);
    EXPECT_FALSE(ThresholdSpawner::Threshold);
    PhysicsWorld::current().reportTriggerEnter(*carCollider(), *volume);
    EXPECT_TRUE(ThresholdSpawner::Threshold);
    EXPECT_TRUE(volume->enabled());  // off and straight back on
}

TEST_F(Respawn, TheDriftSceneReturnsACarThatClimbsTooHighToItsStart) {
    ASSERT_TRUE(openAndStart("Level 21", 3));
    LevelsManagement* drift = kit::findLevelController<LevelsManagement>().get();
    ASSERT_NE(drift, nullptr);
    const LevelData& record = drift->levelData.at(3);
    for (float h : {13.4f, 13.5f}) {
        SCOPED_TRACE(h);
        auto* d = standIn<DriftSpawnHolder>({10, h, 10});
        ThresholdSpawner::Threshold = true;
        frames(3);
        if (h < 13.5f) {
            EXPECT_EQ(d->transform().position(), (Vec3{10, h, 10}));
            EXPECT_TRUE(ThresholdSpawner::Threshold);
        } else {
            EXPECT_LT((d->transform().position() - record.playerPosition[0]).length(), 1e-3f);
            EXPECT_NEAR(sameTurn(d->transform().rotation(), Quat::euler(record.playerRotation[0])), 1.0f, 1e-4f);
            EXPECT_FALSE(ThresholdSpawner::Threshold);
        }
        engine.destroyImmediate(&d->gameObject());
    }
    // The car's own stunt-level respawn stays idle here: no diamonds to go back to.
    EXPECT_EQ(carObject().getComponent<SpawnThresh>()->_LevelManager.get(), nullptr);
}

TEST_F(Respawn, ACarDrivenOffTheDriftIslandIsPutBackAtTheSubLevelsStart) {
    ASSERT_TRUE(openAndStart("Level 21", 3));
    const LevelData& record = kit::findLevelController<LevelsManagement>()->levelData.at(3);
    place({400, 2, 0}, 90);  // past the island's edge, over the sea: it falls through the catcher
    ASSERT_TRUE(untilRespawn(0));
    EXPECT_LT((carObject().transform().position() - record.playerPosition[0]).length(), 1e-3f);
    frames(1);
    EXPECT_NEAR(sameTurn(carObject().transform().rotation(), Quat::euler(record.playerRotation[0])), 1.0f, 1e-4f);
    EXPECT_LT(car()->body()->velocity().length(), 1e-4f);
    seconds(2);
    EXPECT_EQ(SpawnThresh::count, 1);  // back on the ground, it stays
}

TEST_F(Respawn, FreeRoamingNeverRespawnsAndTheDriftRespawnKeepsToTheDriftScene) {
    for (const char* scene : {"Free Mode", "Free Mode Night", "Level 3"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(openAndStart(scene));
        frames(1);
        const bool free = std::string(scene) != "Level 3";
        EXPECT_EQ(carObject().getComponent<SpawnThresh>() == nullptr, free);
        EXPECT_EQ(carObject().getComponent<DriftSpawnHolder>(), nullptr);
    }
}
