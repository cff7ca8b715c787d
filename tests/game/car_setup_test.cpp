// The car's sound switch, the NaN position guard and the chase camera's distance: on a small car
// made here (the sounds) and on the shipped levels and cars (the guard and the camera).
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/audio_source.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/vehicle/camera_rig.hpp"
#include "game/vehicles/camera_position_setter.hpp"
#include "game/vehicles/car_sound.hpp"
#include "game/vehicles/nan_controll.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace gametest;

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Opens an empty scene, so the sources made by makeCar are the ones under test; the vector keeps
// plain pointers to them for counting.
struct SoundCar : ::testing::Test, GameFixture {
    std::vector<AudioSource*> sources;
    game::CarSound* sound = nullptr;
    SoundCar() {
        scenes({{"Garage Yard", [](Scene&) {}}});
        open(0);
    }
    // A car with its six sound objects; each starts muted or not as asked, to see it change.
    void makeCar(bool startMuted, bool withEngine = true) {
        GameObject* car = engine.createObject("Sound Car");
        sound = car->addComponent<game::CarSound>();
        Ref<GameObject>* slots[] = {&sound->tirescreech, &sound->wheelsnd,      &sound->crashsnd,
                                    &sound->boostsnd,    &sound->glassbreaksnd, &sound->engine};
        for (auto* slot : slots) {
            // A child of the car, so destroying the car removes its sound objects too.
            GameObject* o = engine.activeScene().createObject("Sound", car);
            *slot = o;
            // The slot still points to an object, but that object has no AudioSource; this is the
            // gap the last sound test needs.
            if (slot == &sound->engine && !withEngine) continue;
            auto* src = o->addComponent<AudioSource>();
            src->playOnAwake = false;
            src->mute = startMuted;
            sources.push_back(src);
        }
    }
    int muted() const {
        int n = 0;
        for (auto* s : sources) n += s->mute;
        return n;
    }
};
}  // namespace

TEST_F(SoundCar, TheStoredSoundSettingMutesOrUnmutesAllSixWhenTheCarStarts) {
    struct Case {
        const char* what;
        int sound;  // -1: never stored
        bool startMuted;
        int expectMuted;
    };
    // In each row the sources start in the opposite state to the expected one, so a car that did
    // nothing would fail. Only a stored 1, or nothing stored, means on: 2 mutes all six just as 0
    // does.
    const Case cases[] = {
        {"sound off", 0, false, 6},
        {"never stored: on", -1, true, 0},
        {"sound on", 1, true, 0},
        {"any other value counts as off", 2, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous row stored; without this the "never stored" row would read the
        // 0 from the row before it.
        engine.prefs().deleteKey("Sound");
        if (c.sound >= 0) Prefs::setInt("Sound", c.sound);
        // The pointers left from the previous row belong to a destroyed car and must go before
        // muted() reads them.
        sources.clear();
        makeCar(c.startMuted);
        frames(1);
        EXPECT_EQ(muted(), c.expectMuted);
        engine.destroyImmediate(&sound->gameObject());
    }
}

TEST_F(SoundCar, TheControlsSwitchTheSoundsByName) {
    makeCar(false);
    // The stored setting is applied in this first frame, so the messages come after it and have
    // the last word.
    frames(1);
    sound->gameObject().sendMessage("SoundOff");
    EXPECT_EQ(muted(), 6);
    sound->gameObject().sendMessage("SoundON");
    EXPECT_EQ(muted(), 0);
}

TEST_F(SoundCar, ACarLackingOneSourceStillSetsTheOthers) {
    Prefs::setInt("Sound", 0);
    makeCar(false, false);
    frames(1);
    EXPECT_EQ(sources.size(), 5u);
    // The empty sixth object must not stop the loop over the rest, wherever it comes in the order.
    EXPECT_EQ(muted(), 5);
}

namespace {
struct CarSetup : ::testing::Test, LevelPlay {
    int clones() {
        int n = 0;
        // Both conditions must hold, so other spawned objects and cars placed without spawning are
        // not counted.
        engine.forEachObject([&](GameObject& o) { n += o.name().find("(Clone)") != std::string::npos && o.compareTag("Car"); }, false);
        return n;
    }
};
}  // namespace

TEST_F(CarSetup, TheChaseCameraStandsFurtherBackForTheLongCar) {
    // Car 5 alone gets 7.5. Index 6 lies past the garage's cars, numbered 0 to 5, and must still
    // get the usual 5.5.
    for (auto [car, distance] : {std::pair{5, 7.5f}, {4, 5.5f}, {0, 5.5f}, {6, 5.5f}}) {
        SCOPED_TRACE(car);
        ASSERT_TRUE(open("Level 11", car));
        frames(2);
        GameObject* cam = engine.find("Main Camera");
        ASSERT_NE(cam, nullptr);
        ASSERT_NE(cam->getComponent<game::CameraPositionSetter>(), nullptr);
        EXPECT_FLOAT_EQ(cam->getComponent<CameraRig>()->distance, distance);
    }
}

TEST_F(CarSetup, ABrokenCarIsReplacedOnceByTheChosenCarAtTheSpawnPoint) {
    ASSERT_TRUE(open("Level 11", 4));
    frames(30);
    VehicleController* first = car();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "Thunder(Clone)");
    ASSERT_NE(first->gameObject().getComponent<game::NANControll>(), nullptr);
    // A Ref turns false once its object is destroyed, so the removal can be tested without
    // touching the plain pointer, which is then dangling.
    Ref<GameObject> broken(&first->gameObject());

    // Only x broken: not a replacement.
    Vec3 at = first->transform().position();
    first->transform().setPosition({kNaN, at.y, at.z});
    frames(1);
    EXPECT_TRUE(broken);
    EXPECT_EQ(clones(), 1);
    // Puts the car back on valid coordinates, so the next step starts from a sound car and not
    // from the half-broken one.
    place(at, 0);
    frames(5);

    // All three coordinates are NaN now, which is what triggers the replacement.
    first->transform().setPosition({kNaN, kNaN, kNaN});
    frames(10);
    EXPECT_FALSE(broken);  // removed
    // Ten frames have passed, so a guard that spawned again on each frame would leave more than
    // one car here.
    EXPECT_EQ(clones(), 1);
    VehicleController* second = car();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject().name(), "Thunder(Clone)");
    EXPECT_NEAR(distance(second->transform().position(), {0, 1, 0}), 0, 1.0f);
    // The camera must follow the new car; its old target no longer exists.
    EXPECT_EQ(engine.find("Main Camera")->getComponent<CameraRig>()->target.get(), &second->gameObject());
}

TEST_F(CarSetup, InFreeRoamTheOnlyCarGoesBackWhereItLastStood) {
    ASSERT_TRUE(open("Free Mode", 2));
    // Lets the car come to rest, so the position read below is close to the last good one the
    // guard can return to.
    frames(60);
    VehicleController* v = car();
    ASSERT_NE(v, nullptr);
    Vec3 at = v->transform().position();
    v->transform().setPosition({kNaN, kNaN, kNaN});
    frames(2);
    // The same object as before: here the car is moved back, not destroyed and spawned anew as in
    // the career level.
    ASSERT_EQ(car(), v);
    EXPECT_NEAR(distance(v->transform().position(), at), 0, 0.5f);
}
