#pragma once
// Transmissions between the engine and the driven wheels: a stepped gearbox or a continuously
// variable transmission (CVT). Both give a signed total ratio (final drive included) each step.
#include <vector>

#include "engine/core/component.hpp"

namespace eng {

struct DrivetrainState {
    float engineRpm = 0, idleRpm = 0, maxRpm = 1;
    float wheelRpm = 0;       // driven wheels' ground RPM
    float forwardSpeed = 0;   // m/s along the car
    float throttle = 0;
    bool reverseRequested = false;  // the vehicle root wants to drive backwards
    bool airborne = false;
};

class VehicleTransmission : public Component {
public:
    // Changes gear (or ratio) by itself, reverse included.
    bool automatic = true;
    float finalDrive = 3.6f;
    float efficiency = 0.9f;

    // Engine RPM per wheel RPM, signed (negative drives backwards, 0 in neutral).
    virtual float ratio() const = 0;
    // True while the clutch is open (a gear change in progress).
    virtual bool shifting() const { return false; }
    virtual bool inReverse() const { return ratio() < 0; }
    virtual void simulate(const DrivetrainState& s, float dt) = 0;
    virtual void shiftUp() {}
    virtual void shiftDown() {}
};

// Gears: index 0 reverse, 1 neutral, 2 and up the forward gears. A reverse request of the
// vehicle root (brake held at a standstill) engages reverse and leaves it again even when not
// automatic; `automatic` covers the changes between the forward gears.
class GearboxTransmission : public VehicleTransmission {
public:
    std::vector<float> gears{-3.3f, 0.0f, 3.4f, 2.2f, 1.55f, 1.2f, 0.95f};
    float shiftUpRpm = 0.88f;    // fraction of maxRpm
    float shiftDownRpm = 0.42f;  // fraction of maxRpm
    float shiftTime = 0.15f;     // seconds without drive while changing
    float shiftPause = 0.6f;     // seconds at least between automatic changes

    int currentGear() const { return gear_; }
    void setGear(int g);  // at once, clamped
    float ratio() const override;
    bool shifting() const override { return shiftTimer_ > 0; }
    void simulate(const DrivetrainState& s, float dt) override;
    void shiftUp() override;
    void shiftDown() override;

private:
    void shiftTo(int g);
    int gear_ = 1;
    int pending_ = 1;
    bool autoReverse_ = false;  // reverse was engaged for a reverse request
    float sinceShift_ = 10;
    float shiftTimer_ = 0;
};

class ContinuousTransmission : public VehicleTransmission {
public:
    float minRatio = 0.6f;
    float maxRatio = 3.4f;
    float lowTargetRpm = 0.35f;   // fraction of maxRpm aimed for at light throttle
    float highTargetRpm = 0.82f;  // ... and at full throttle
    float ratioRate = 3.0f;       // ratio units per second
    float manualStep = 0.4f;      // ratio change per shift when not automatic

    // The variator's ratio, final drive excluded.
    float currentRatio() const { return ratio_; }
    void setCurrentRatio(float r);
    float ratio() const override;
    bool inReverse() const override { return reverse_; }
    void simulate(const DrivetrainState& s, float dt) override;
    void shiftUp() override;    // manual: a taller (smaller) ratio
    void shiftDown() override;  // manual: a shorter (larger) ratio

private:
    float ratio_ = 3.4f;
    bool reverse_ = false;
};

}  // namespace eng
