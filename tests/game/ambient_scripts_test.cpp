// The small ambient scripts: the traffic spawner taken under the car, the sky, the audio log.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"
#include "game/effects/ambient_scripts.hpp"
#include "game_fixture.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {
struct Ambient : ::testing::Test, GameFixture {};
}  // namespace

// The spawner is looked up by tag, not by name, and again at each activation: the first finds no
// tag and changes nothing, the second takes the object.
TEST_F(Ambient, TheChildCreatorTakesTheTaggedSpawnerUnderItself) {
    GameObject* spawner = engine.createObject("TrafficSpawner");
    spawner->transform().setPosition({30, 2, -4});
    spawner->transform().setLocalScale({3, 3, 3});
    GameObject* car = engine.createObject("Car");
    car->transform().setPosition({5, 1, 5});
    // Switched off before the component is added, so the script first runs at the setActive(true)
    // below, with the scene ready.
    car->setActive(false);
    car->addComponent<ChildCreator>();
    car->setActive(true);
    EXPECT_EQ(spawner->parent(), nullptr) << "not tagged \"TrafficSpawner\": nothing happens";

    car->setActive(false);
    spawner->setTag("TrafficSpawner");
    car->setActive(true);
    ASSERT_EQ(spawner->parent(), car);
    // Taking the spawner also resets its local placement: the offset of 30, 2, -4 and the scale of
    // 3 are dropped, so it sits exactly on the car.
    EXPECT_EQ(spawner->transform().localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(spawner->transform().localScale(), (Vec3{1, 1, 1}));
    car->transform().setPosition({-20, 1, 7});
    EXPECT_EQ(spawner->transform().position(), (Vec3{-20, 1, 7})) << "it follows the car";
}

TEST_F(Ambient, TheSkyAndTheAudioLog) {
    GameObject* cam = engine.createObject("Main Camera");
    auto* c = cam->addComponent<Camera>();
    auto* sky = engine.createObject("Sky")->addComponent<SkyboxRenderer>();
    sky->_skyboxMaterial = Color{0.05f, 0.06f, 0.14f, 1};
    GameObject* music = engine.createObject("Menu Music");
    auto* src = music->addComponent<AudioSource>();
    src->clip = "music_loop_a";
    src->loop = true;
    src->play();
    GameObject* quiet = engine.createObject("Engine Start");
    auto* silent = quiet->addComponent<AudioSource>();
    silent->clip = "engine_start";
    // This source is never played, so it must not appear in the log although it has a clip.
    silent->playOnAwake = false;
    engine.createObject("Audio")->addComponent<AudioDetector>();
    log::Capture logs;
    frames(2);
    // The sky's material is a plain colour here, and it must reach the camera as its clear colour.
    EXPECT_EQ(c->clearColor, sky->_skyboxMaterial);
    EXPECT_TRUE(logs.contains("Menu Music is playing music_loop_a"));
    EXPECT_FALSE(logs.contains("Engine Start is playing"));
    destroy(music);
    frames(1);
    // Cleared after the frame that follows the removal, so that only lines from the next frame are
    // judged.
    logs.clear();
    frames(1);
    EXPECT_FALSE(logs.contains("is playing")) << "a source gone since the start is skipped";
}
