/*
 * Emitters append particles to one pool, the frame's game time ages and moves them, and the
 * survivors are turned into billboard states for drawing. Bursts go through emit() one particle at
 * a time, so its finiteness check and size cap hold for them too. Each particle keeps its own copy
 * of its look. The pool stays in order of birth, which is what lets the first element count as the
 * oldest.
 */
#include "engine/render/particles.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"

namespace eng {

ParticleLook ParticleLook::smoke() {
    ParticleLook l;
    l.color = {0.82f, 0.82f, 0.82f, 0.55f};
    l.endColor = {0.9f, 0.9f, 0.9f, 0};
    l.size = 0.6f;
    l.endSize = 2.6f;
    l.lifetime = 1.4f;
    l.gravity = 0.6f;
    l.drag = 1.5f;
    return l;
}

ParticleLook ParticleLook::sparks() {
    ParticleLook l;
    l.color = {1.0f, 0.85f, 0.4f, 1};
    l.endColor = {1.0f, 0.35f, 0.05f, 0};
    l.size = 0.12f;
    l.endSize = 0.05f;
    l.lifetime = 0.45f;
    l.gravity = -9.8f;
    l.drag = 0.5f;
    l.additive = true;
    return l;
}

ParticleLook ParticleLook::flame() {
    ParticleLook l;
    l.color = {0.5f, 0.7f, 1.0f, 1};
    l.endColor = {1.0f, 0.4f, 0.1f, 0};
    l.size = 0.45f;
    l.endSize = 0.15f;
    l.lifetime = 0.22f;
    l.drag = 3;
    l.additive = true;
    return l;
}

ParticleLook ParticleLook::pickup(const Color& c) {
    ParticleLook l;
    l.color = {c.r, c.g, c.b, 1};
    l.endColor = {1, 1, 1, 0};
    l.size = 0.3f;
    l.endSize = 0.1f;
    l.lifetime = 0.9f;
    l.gravity = -2;
    l.drag = 1.2f;
    l.additive = true;
    return l;
}

float ParticleSystem::random01() {
    // Unsigned arithmetic wraps at 2^32, which this generator relies on. Dropping the low 8 bits
    // leaves 24, which a float holds exactly, so the largest result is 16777215 / 16777216, just
    // below 1.
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void ParticleSystem::emit(const Vec3& at, const Vec3& velocity, const ParticleLook& look) {
    // One NaN or infinity in any component spoils the sum, so a single test covers all six.
    if (!std::isfinite(at.x + at.y + at.z + velocity.x + velocity.y + velocity.z)) return;
    if (live_.size() >= kMaxParticles) live_.erase(live_.begin());  // the oldest make way
    P p;
    p.pos = at;
    p.vel = velocity;
    p.look = look;
    // The factor runs from 0.67 to 1: a lifetime of 0.9 s gives 0.603 to 0.9 s. The floor keeps
    // life above zero, since collect() divides by it.
    p.life = std::max(0.02f, look.lifetime * (0.67f + 0.33f * random01()));
    live_.push_back(p);
}

void ParticleSystem::burst(const Vec3& at, int count, const ParticleLook& look, float speed, const Vec3& direction,
                           float spread) {
    count = std::clamp(count, 0, static_cast<int>(kMaxParticles));
    Vec3 dir = direction.sqrLength() > 1e-8f ? direction.normalized() : Vec3::up();
    spread = clamp01(spread);
    for (int i = 0; i < count; ++i) {
        // A random direction in the sphere, pulled towards `dir` as the spread narrows.
        Vec3 r{random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
        if (r.sqrLength() < 1e-6f) r = dir;
        Vec3 d = (dir * (1 - spread) + r.normalized() * spread).normalized();
        // A unit vector has squared length 1; less than half means the blend cancelled out, as
        // when spread is 0.5 and r points opposite to dir.
        if (d.sqrLength() < 0.5f) d = dir;
        emit(at, d * (speed * (0.4f + 0.6f * random01())), look);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0 || live_.empty()) return;
    for (P& p : live_) {
        p.age += dt;
        p.vel.y += p.look.gravity * dt;
        // Exponential decay can't reverse the velocity however long the frame: drag 3 over 0.1 s
        // leaves 74 %.
        p.vel *= std::exp(-p.look.drag * dt);
        p.pos += p.vel * dt;
    }
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](const P& p) { return p.age >= p.life; }), live_.end());
}

void ParticleSystem::collect(std::vector<ParticleState>& out) const {
    for (const P& p : live_) {
        float t = clamp01(p.age / p.life);
        const ParticleLook& l = p.look;
        ParticleState s;
        s.position = p.pos;
        s.size = l.size + (l.endSize - l.size) * t;
        s.color = {l.color.r + (l.endColor.r - l.color.r) * t, l.color.g + (l.endColor.g - l.color.g) * t,
                   l.color.b + (l.endColor.b - l.color.b) * t, l.color.a + (l.endColor.a - l.color.a) * t};
        s.additive = l.additive;
        out.push_back(s);
    }
}

void ParticleSystem::render() { simulate(Time::deltaTime()); }

void ParticleBurst::play() {
    // The preset supplies the fade to white, the gravity and the drag; the component's fields
    // replace the rest.
    ParticleLook l = ParticleLook::pickup(color);
    l.additive = additive;
    l.size = size;
    l.endSize = size * 0.3f;
    l.lifetime = lifetime;
    ParticleSystem::of(Engine::current()).burst(transform().position(), count, l, speed, Vec3::up(), spread);
}

void ParticleBurst::start() {
    if (playOnStart) play();
}

void ParticleBurst::registerType() {
    eng::registerType<ParticleBurst>("ParticleBurst")
        .field("count", &ParticleBurst::count)
        .field("speed", &ParticleBurst::speed)
        .field("spread", &ParticleBurst::spread)
        .field("color", &ParticleBurst::color)
        .field("size", &ParticleBurst::size)
        .field("lifetime", &ParticleBurst::lifetime)
        .field("additive", &ParticleBurst::additive)
        .field("playOnStart", &ParticleBurst::playOnStart)
        .action("play", &ParticleBurst::play);
}

}  // namespace eng
