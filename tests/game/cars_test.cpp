// The six garage cars as the player drives them in a level: spawned by the level's menu, on the
// desktop keys and on a pad, each with its own pace, top speed and equipment.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/car_body_mesh.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/steering_mode_switcher.hpp"
#include "engine/vehicle/transmission.hpp"
#include "engine/vehicle/vehicle_audio.hpp"
#include "engine/vehicle/air_control.hpp"
#include "engine/vehicle/vehicle_damage.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/vehicle_reset.hpp"
#include "engine/vehicle/wheel.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "game/vehicles/car_settings.hpp"
#include "game/vehicles/mobile_input.hpp"
#include "game/vehicles/mobile_input_get.hpp"
#include "game/vehicles/car_sound.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace gametest;

namespace {
struct CarFeel {
    const char* name;
    float from0to100Min, from0to100Max;  // seconds
    float topSpeed;                      // m/s, within 1.5
    bool boost, cvt, steeringModes;
    int style;  // its own body: the garage shows six different cars
};
// The garage's order.
const CarFeel kCars[] = {
    {"Comet", 4.5f, 5.8f, 50, true, false, false, 4},    // hatchback
    {"Brute", 5.5f, 7.5f, 42, false, false, true, 2},    // pickup
    {"Glide", 4.8f, 6.0f, 52, true, true, false, 0},     // coupe
    {"Sidewinder", 4.8f, 6.2f, 54, true, false, false, 5},  // buggy with a wing
    {"Thunder", 3.8f, 5.0f, 62, true, false, false, 1},  // muscle car
    {"Phantom", 2.0f, 3.2f, 75, true, false, false, 6},  // supercar
};

struct Cars : ::testing::TestWithParam<int>, LevelPlay {
    const CarFeel& feel() const { return kCars[GetParam()]; }
    void SetUp() override {
        // A career level: free drift would put the car into its drift trim after 3 s.
        ASSERT_TRUE(open("Level 1", GetParam()));
        frames(2);
        ASSERT_NE(car(), nullptr);
        // A long clear run over the ground, away from the ramp and containers.
        place({-60, 1, -190}, 0);
        seconds(1);
    }
    // Keeps the car on the ground's long run: past z 150 it goes back to the start, moving on.
    void wrap() {
        Vec3 p = car()->transform().position();
        if (p.z < 150) return;
        Vec3 vel = car()->body()->velocity();
        car()->transform().setPosition({p.x, p.y, -190});
        PhysicsWorld::current().syncTransforms();
        car()->body()->setVelocity(vel);
    }
};
}  // namespace

TEST_P(Cars, PacesAndTopsOutOnTheKeysInAStraightLine) {
    EXPECT_EQ(car()->gameObject().name(), std::string(feel().name) + "(Clone)");
    EXPECT_EQ(car()->groundedWheels(), 4);
    key("w", true);
    frames(1);
    // The keys press the level's control panel, and the car's touch reader carries them over.
    auto* panel = game::MobileInput::find();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->accel, 1);
    float t100 = -1;
    for (int i = 0; i < 60 * 25; ++i) {
        frames(1);
        wrap();
        if (t100 < 0 && car()->speed() * 3.6f >= 100) t100 = (i + 1) / 60.0f;
    }
    EXPECT_GE(t100, feel().from0to100Min);
    EXPECT_LE(t100, feel().from0to100Max);
    EXPECT_NEAR(car()->speed(), feel().topSpeed, 1.5f);
    EXPECT_NEAR(car()->transform().position().x, -60.0f, 1.0f);
    EXPECT_GT(car()->transform().up().y, 0.99f);
    // And stops on the brake.
    key("w", false);
    key("s", true);
    float stopped = -1;
    for (int i = 0; i < 60 * 12 && stopped < 0; ++i) {
        frames(1);
        wrap();
        if (car()->speed() < 1) stopped = (i + 1) / 60.0f;
    }
    EXPECT_GT(stopped, 0.0f);
    EXPECT_LT(stopped, feel().topSpeed / 7.0f);  // better than 0.7 g on average
    EXPECT_GT(car()->transform().up().y, 0.98f);
}

TEST_P(Cars, TurnsOnTheKeysAndDrivesOnAPad) {
    key("w", true);
    seconds(3);
    key("d", true);
    float heading = car()->transform().eulerAngles().y;
    seconds(1.5);
    key("d", false);
    key("w", false);
    float turned = car()->transform().eulerAngles().y - heading;
    EXPECT_GT(turned, 18.0f);
    EXPECT_LT(turned, 90.0f);
    EXPECT_GT(car()->transform().up().y, 0.98f);
    EXPECT_GT(car()->speed(), 12.0f);

    place({-60, 1, -190}, 0);
    seconds(1);
    Input::setAxis("Vertical", 1.0f);  // right trigger down
    seconds(2.5);
    EXPECT_GT(car()->speed(), 12.0f);
    heading = car()->transform().eulerAngles().y;
    Input::setAxis("Horizontal", -0.5f);  // stick half left
    seconds(1.5);
    turned = car()->transform().eulerAngles().y - heading;
    if (turned > 180) turned -= 360;
    EXPECT_LT(turned, -10.0f);
    EXPECT_GT(turned, -90.0f);
    EXPECT_GT(car()->transform().up().y, 0.98f);
}

TEST_P(Cars, CarriesWhatTheLevelBindsToAndItsOwnEquipment) {
    GameObject& c = car()->gameObject();
    EXPECT_EQ(c.tag(), "Car");
    EXPECT_NE(c.getComponent<game::StuntDetect>(), nullptr);
    EXPECT_NE(c.getComponent<DriftAssist>(), nullptr);
    EXPECT_NE(c.getComponent<AirControl>(), nullptr);
    EXPECT_NE(c.getComponent<VehicleDamage>(), nullptr);
    EXPECT_NE(c.getComponent<VehicleReset>(), nullptr);
    // One input path: the level's controls through the touch reader, the desktop input off.
    EXPECT_NE(c.getComponent<game::CarSettings>(), nullptr);
    auto* reader = c.getComponent<game::MobileInputGet>();
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->enabled());
    EXPECT_EQ(reader->setter.get(), game::MobileInput::find());
    EXPECT_EQ(reader->vp.get(), car());
    EXPECT_FALSE(c.getComponent<DesktopInput>()->enabled());
    auto* engine = c.getComponentInChildren<VehicleEngine>();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(c.getComponent<game::StuntDetect>()->engine.get(), engine);
    EXPECT_EQ(engine->maxBoost > 0, feel().boost);
    EXPECT_EQ(dynamic_cast<ContinuousTransmission*>(car()->transmission()) != nullptr, feel().cvt);
    EXPECT_EQ(c.getComponent<SteeringModeSwitcher>() != nullptr, feel().steeringModes);
    // The drift trim addresses wheels 0 to 3 as front left, front right, rear left, rear right.
    ASSERT_EQ(car()->wheels.size(), 4u);
    EXPECT_GT(car()->wheels[0]->steerFactor, 0);
    EXPECT_GT(car()->wheels[1]->steerFactor, 0);
    EXPECT_GT(car()->wheels[2]->handbrakeTorque, 0);
    EXPECT_GT(car()->wheels[3]->handbrakeTorque, 0);
    EXPECT_LT(car()->wheels[0]->transform().localPosition().x, 0);
    EXPECT_GT(car()->wheels[3]->transform().localPosition().x, 0);
    // Its six sounds are its own, and the engine note plays from the start.
    auto* audio = c.getComponent<VehicleAudio>();
    ASSERT_NE(audio, nullptr);
    for (auto* o : {&audio->engine, &audio->tyreScreech, &audio->wheelNoise, &audio->boost, &audio->crash, &audio->glass}) {
        ASSERT_TRUE(*o);
        EXPECT_EQ((*o)->transform().parent(), &c.transform());
        EXPECT_NE((*o)->getComponent<AudioSource>(), nullptr) << (*o)->name();
    }
    // The sound switch mutes the same six.
    auto* sw = c.getComponent<game::CarSound>();
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->engine.get(), audio->engine.get());
    EXPECT_EQ(sw->tirescreech.get(), audio->tyreScreech.get());
    EXPECT_EQ(sw->wheelsnd.get(), audio->wheelNoise.get());
    EXPECT_EQ(sw->crashsnd.get(), audio->crash.get());
    EXPECT_EQ(sw->boostsnd.get(), audio->boost.get());
    EXPECT_EQ(sw->glassbreaksnd.get(), audio->glass.get());
    AudioSource* note = audio->engine->getComponent<AudioSource>();
    EXPECT_TRUE(note->isPlaying());
    EXPECT_GT(note->volume(), 0);
}

// The wheel meshes drawn with the body: axle (model x) and spoke direction (model y) in world.
struct DrawnWheel {
    Vec3 axle, spoke, hub;
};
std::vector<DrawnWheel> drawnWheels(const CarBodyMesh& body) {
    RenderFrame f;
    body.collectDraws(f, false);
    std::vector<DrawnWheel> out;
    for (const auto& item : f.items) {
        if (item.mesh != CarBodyMesh::wheelMesh()) continue;
        const Mat4& m = item.model;
        out.push_back({Vec3{m.at(0, 0), m.at(1, 0), m.at(2, 0)}.normalized(),
                       Vec3{m.at(0, 1), m.at(1, 1), m.at(2, 1)}.normalized(), Vec3{m.at(0, 3), m.at(1, 3), m.at(2, 3)}});
    }
    return out;
}

TEST_P(Cars, HasItsOwnBodyWithWheelsThatSteerAndTurnWithThePhysics) {
    auto* body = car()->gameObject().getComponent<CarBodyMesh>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->style, feel().style);
    EXPECT_FALSE(body->lightBar);
    EXPECT_EQ(car()->gameObject().getComponentsInChildren<MeshRenderer>().size(), 0u) << "no box body left over";
    // The stretched body stays within its collider's footprint, give or take its bumpers.
    auto* box = car()->gameObject().getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    auto mesh = CarBodyMesh::bodyMesh(body->style, body->color);
    EXPECT_NEAR(mesh->boundsMax.x * body->bodyScale.x, box->size().x / 2, 0.2f);
    EXPECT_NEAR((mesh->boundsMax.z - mesh->boundsMin.z) * body->bodyScale.z, box->size().z, 0.45f);

    auto wheels = drawnWheels(*body);
    ASSERT_EQ(wheels.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_LT((wheels[i].hub - car()->wheels[i]->hubPosition()).length(), 1e-3f) << "wheel " << i << " at its hub";
    key("w", true);
    seconds(1);
    key("d", true);
    seconds(0.25);
    const Vec3 fwd = car()->transform().forward();
    auto a = drawnWheels(*body);
    frames(1);
    auto b = drawnWheels(*body);
    key("d", false);
    key("w", false);
    for (std::size_t i = 0; i < 4; ++i) {
        const float toe = dot(a[i].axle, fwd);  // 0 when the wheel points straight ahead
        if (car()->wheels[i]->steerFactor > 0)
            EXPECT_LT(toe, -0.08f) << "front wheel " << i << " steers right with the car";
        else
            EXPECT_NEAR(toe, 0.0f, 0.03f) << "rear wheel " << i << " points ahead";
        EXPECT_LT(dot(a[i].spoke, b[i].spoke), 0.9999f) << "wheel " << i << " rolls";
    }
}

INSTANTIATE_TEST_SUITE_P(Garage, Cars, ::testing::Range(0, 6));
