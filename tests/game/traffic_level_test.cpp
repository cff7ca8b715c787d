// The traffic trick levels as laid: the spawner fills the loop road with the template kinds, the
// level's kinds keep their scorer and every other kind loses it.
#include <gtest/gtest.h>

#include <map>

#include "engine/traffic/traffic_car.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "game/level/kit.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/car_scores.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {
std::string kindOf(const std::string& cloneName) { return cloneName.substr(0, cloneName.find("(Clone)")); }
}  // namespace

TEST(TrafficLevels, EachRoadCarriesEnoughCarsOfItsKindsAndOthersThatDoNotCount) {
    struct Case {
        const char* scene;
        int target;
        std::vector<std::string> counted;
    } cases[] = {
        {"Level 15", 10, {"Taxi Traffic"}},
        {"Level 16", 10, {"JunkCar_A Traffic"}},
        {"Level 17", 15, {"Saloon Traffic"}},
        {"Level 18", 17, {"CopCar"}},
        {"Level 19", 20, {"PickUP_Truck Traffic", "Saloon Traffic"}},
        {"Level 20", 25, {"SUV Traffic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        LevelPlay play;
        ASSERT_TRUE(play.open(c.scene));
        play.seconds(1.5);
        ManagingLevel* m = kit::findLevelController<ManagingLevel>().get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->totalObj, c.target);
        auto* spawner = play.engine.findObjectOfType<TrafficSpawner>();
        ASSERT_NE(spawner, nullptr);
        std::map<std::string, int> scored, unscored;
        for (TrafficCar* car : spawner->activeCars()) {
            const std::string kind = kindOf(car->gameObject().name());
            auto* score = car->gameObject().getComponent<CarScores>();
            bool counts = score && score->enabled();
            (counts ? scored : unscored)[kind]++;
            EXPECT_NEAR(car->transform().up().y, 1.0f, 0.1f) << car->gameObject().name();  // on its wheels
        }
        int counting = 0;
        for (auto& [kind, n] : scored) {
            EXPECT_NE(std::find(c.counted.begin(), c.counted.end(), kind), c.counted.end()) << kind << " counts";
            counting += n;
        }
        for (const std::string& k : c.counted) EXPECT_EQ(unscored.count(k), 0u) << k << " lost its scorer";
        for (const std::string& k : c.counted) EXPECT_GT(scored[k], 0) << k;  // Level 19: both kinds on the road
        EXPECT_GE(counting, c.target + 2);  // the target with a few to miss
        EXPECT_GE(unscored.size(), 1u);     // and other kinds that do not count
    }
}
