#pragma once
// Particles: simulated on the CPU by game time, drawn by the renderer as camera-facing billboards
// in one batch. Anything may ask for them through the engine's ParticleSystem (a burst of many,
// or one at a time for trails); scenes and bindings reach bursts through the ParticleBurst
// component. The pool is bounded: when it is full the oldest particles make way.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/render/render_frame.hpp"

namespace eng {

struct ParticleLook {
    Color color{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};  // faded to over the lifetime
    float size = 0.3f;           // metres across at birth
    float endSize = 0.6f;
    float lifetime = 0.8f;       // seconds (each particle varies by up to a third)
    float gravity = 0;           // m/s^2 along the world's up (negative falls)
    float drag = 1;              // 1/s
    bool additive = false;       // glows (sparks, flames) instead of covering (smoke)

    static ParticleLook smoke();
    static ParticleLook sparks();
    static ParticleLook flame();
    static ParticleLook pickup(const Color& c);
};

class ParticleSystem : public EngineSystem {
public:
    static constexpr std::size_t kMaxParticles = 3000;
    static ParticleSystem& of(Engine& engine) { return engine.ensureSystem<ParticleSystem>(); }

    // `count` particles from `at`, flying out at up to `speed` m/s: along `direction` within a
    // cone of `spread` (0 a line, 1 every way).
    void burst(const Vec3& at, int count, const ParticleLook& look, float speed, const Vec3& direction = Vec3::up(),
               float spread = 1);
    // One particle (trails: smoke, flames).
    void emit(const Vec3& at, const Vec3& velocity, const ParticleLook& look);
    void clear() { live_.clear(); }
    std::size_t count() const { return live_.size(); }

    void simulate(float dt);
    void collect(std::vector<ParticleState>& out) const;
    void render() override;  // advances by this frame's game time

private:
    struct P {
        Vec3 pos, vel;
        float age = 0, life = 1;
        ParticleLook look;
    };
    float random01();
    std::vector<P> live_;
    std::uint32_t seed_ = 0x9e3779b9u;
};

// A burst that scenes and button bindings can set off ("play"), at its object's position. Game
// scripts in C++ call ParticleSystem::burst directly.
class ParticleBurst : public Component {
public:
    int count = 24;
    float speed = 5;
    float spread = 1;
    Color color{1.0f, 0.85f, 0.3f, 1};
    float size = 0.35f;
    float lifetime = 0.9f;
    bool additive = true;
    bool playOnStart = false;

    void play();
    void start() override;
    static void registerType();
};

}  // namespace eng
