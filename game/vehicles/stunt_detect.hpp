#pragma once
// The drift detector on every player car's root. Each physics step it decides whether the car
// is drifting (sliding sideways faster than 5 m/s with a wheel down, or less than the connect
// delay since it last did), measures the distance driven while drifting, feeds the engine's
// boost from the slide, and when the drift ends adds its distance to `score` by band. It also
// makes the HUD's stunt string: "Drift Cancelled" for one step after a collision that did not
// happen mid-drift.
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng {
class Rigidbody;
class VehicleController;
class VehicleEngine;
}  // namespace eng

namespace game {

// Flip bookkeeping; the game detects no flips, so the lists stay empty.
struct StuntRecord {
    std::string name;
    float progress = 0;
};

class StuntDetect : public eng::Component {
public:
    static constexpr float kDriftSideSpeed = 5;  // m/s sideways that keeps a drift alive
    static constexpr const char* kDriftCancelled = "Drift Cancelled";

    eng::Ref<eng::GameObject> tr;
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<eng::VehicleController> vp;
    float score = 0;  // points of every scored drift of this car
    std::vector<StuntRecord> stunts, doneStunts;
    bool drifting = false;
    float driftDist = 0;  // metres of the drift in progress
    float driftScore = 0;
    float endDriftTime = 0;  // hundredths of a second of scaled time left on the connect timer
    float jumpDist = 0, jumpTime = 0;
    eng::Vec3 jumpStart;
    bool detectDrift = true, detectJump = true, detectFlips = true;
    std::string driftString, jumpString, flipString;
    std::string stuntString;  // for the HUD
    eng::Ref<eng::VehicleEngine> engine;  // linked in the car template; may be absent

    // Points a finished drift of d metres earns.
    static float driftPoints(float d);

    void start() override;
    void fixedUpdate() override;
    static void registerType();

private:
    void detectDrifting(eng::VehicleController& v);
    void clearDrift();
};

}  // namespace game
ENG_RECORD(game::StuntRecord);
