/*
 * Spawns, moves and ages CPU particles, and reports their colour, size and bounds for drawing.
 * Update passes the frame time to Simulate, which moves the living, drops the expired, then walks
 * the cycle clock and hands burst and rate counts to Emit. Emit makes sure the generator is seeded
 * before EmitOne draws from it. Stopping without clearing leaves particles ageing in Simulate
 * until they expire.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

LIMBER_REFLECT_STRUCT(ParticleBurst);
LIMBER_REFLECT_CLASS(ParticleSystem, engine::Renderer);

const std::vector<std::pair<std::string, int>>* reflect::EnumNames<ParticleShape>::Get() {
    // The numbers must match the declaration order of ParticleShape, whose enumerators take 0, 1
    // and 2.
    static const std::vector<std::pair<std::string, int>> names = {{"Sphere", 0}, {"Cone", 1}, {"Point", 2}};
    return &names;
}

void ParticleBurst::Reflect(reflect::Registrar<ParticleBurst>& r) {
    r.Field("time", &ParticleBurst::time);
    r.Field("count", &ParticleBurst::count);
}

void ParticleSystem::Reflect(reflect::Registrar<ParticleSystem>& r) {
    r.Field("duration", &ParticleSystem::duration);
    r.Field("looping", &ParticleSystem::looping);
    r.Field("playOnAwake", &ParticleSystem::playOnAwake);
    r.Field("startLifetime", &ParticleSystem::startLifetime);
    r.Field("startSpeed", &ParticleSystem::startSpeed);
    r.Field("startSize", &ParticleSystem::startSize);
    r.Field("startColor", &ParticleSystem::startColor);
    r.Field("endColor", &ParticleSystem::endColor);
    r.Field("endSize", &ParticleSystem::endSize);
    r.Field("gravityModifier", &ParticleSystem::gravityModifier);
    r.Field("drag", &ParticleSystem::drag);
    r.Field("rateOverTime", &ParticleSystem::rateOverTime);
    r.Field("bursts", &ParticleSystem::bursts);
    r.Field("shape", &ParticleSystem::shape);
    r.Field("shapeRadius", &ParticleSystem::shapeRadius);
    r.Field("shapeAngle", &ParticleSystem::shapeAngle);
    r.Field("maxParticles", &ParticleSystem::maxParticles);
    r.Field("randomSeed", &ParticleSystem::randomSeed);
    r.Method("Play", &ParticleSystem::Play);
    r.Method("Stop", &ParticleSystem::Stop);
    r.Method("Clear", &ParticleSystem::Clear);
}

ParticleSystem::ParticleSystem() {
    castShadows = false;
    receiveShadows = false;
}

const Material& ParticleSystem::DefaultMaterial() const {
    return engine::DefaultMaterial("Particle");
}

void ParticleSystem::SeedIfNeeded() {
    if (seeded_)
        return;
    // Seeding waits for first use because randomSeed is a public field set after construction;
    // changing it once seeded_ is true has no effect.
    random_.InitState(randomSeed != 0 ? randomSeed : static_cast<uint64_t>(InstanceId()));
    seeded_ = true;
}

void ParticleSystem::OnEnable() {
    // autoPlayed_ stays set, so disabling and enabling again does not restart a stopped system.
    if (playOnAwake && !autoPlayed_) {
        autoPlayed_ = true;
        Play();
    }
}

void ParticleSystem::Update() {
    Simulate(Time::DeltaTime());
}

void ParticleSystem::Play() {
    // A system already playing keeps its place in the cycle. One that finished its only cycle but
    // still has living particles starts emitting again from time 0.
    if (!playing_) {
        time_ = 0;
        emitCarry_ = 0;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    playing_ = false;
    if (clear)
        Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    SeedIfNeeded();
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::EmitOne() {
    // Checked for each particle, so a burst over the limit is cut short and the excess is dropped,
    // not queued.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles))
        return;
    const Transform& t = GetTransform();
    Vec3 localDir{0, 0, 1};
    Vec3 localPos{0, 0, 0};
    switch (shape) {
        case ParticleShape::Sphere: {
            localDir = random_.OnUnitSphere();
            // Volume grows with the cube of the radius, so the cube root spreads starts evenly
            // through the ball: a value of 0.125 lands at half the radius.
            localPos = localDir * (shapeRadius * std::cbrt(random_.Value()));
            break;
        }
        case ParticleShape::Cone: {
            // A direction within the cone around +z, spread uniformly over
            // the disc the cone cuts at unit distance.
            const Vec2 disc = random_.InsideUnitCircle();
            // The tangent grows without bound towards 90 degrees, hence the clamp. At 45 degrees
            // spread is 1, and a rim sample (1, 0) tilts the direction by exactly 45.
            const float spread = std::tan(math::Clamp(shapeAngle, 0.f, 89.f) * math::Deg2Rad);
            localDir = math::Normalized(Vec3{disc.x * spread, disc.y * spread, 1.f});
            // The same sample sets tilt and start, so rim particles lean outwards most and central
            // ones go straight ahead.
            localPos = Vec3{disc.x, disc.y, 0.f} * shapeRadius;
            break;
        }
        case ParticleShape::Point:
        default:
            localDir = random_.OnUnitSphere();
            break;
    }
    Particle p;
    p.position = t.TransformPoint(localPos);
    p.velocity = t.TransformDirection(localDir) * random_.Range(startSpeed.x, startSpeed.y);
    // Kept above zero because ColorOf and SizeOf divide by it.
    p.lifetime = std::max(1e-3f, random_.Range(startLifetime.x, startLifetime.y));
    p.size = random_.Range(startSize.x, startSize.y);
    p.startColor = startColor;
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    SeedIfNeeded();
    if (dt < 0)
        dt = 0;
    // Age and move the living first, so new particles start fresh.
    const Vec3 gravity = Vec3{0, -9.81f, 0} * gravityModifier;
    // Floored at 0 so strong drag halts a particle instead of reversing it: drag 3 over 0.5 s
    // would otherwise give -0.5.
    const float keep = drag > 0 ? std::max(0.f, 1.f - drag * dt) : 1.f;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission, which frees their room under maxParticles for this
    // frame.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    // A cycle of zero length would give steps of 0 and the loop below would not end.
    const float cycle = std::max(duration, 1e-3f);
    float remaining = dt;
    // Walk the frame through cycle ends, so a long frame still fires each
    // cycle's bursts once. A burst fires in the step whose half-open window
    // [start, end) of cycle time holds its time.
    while (emitting_ && remaining > 0.f) {
        const float start = time_;
        // With a cycle of 5, time_ 4.9 and dt 0.3, the first step takes 0.1 to the cycle's end and
        // the next takes 0.2 from 0.
        const float step = std::min(remaining, cycle - start);
        const float end = start + step;
        for (const ParticleBurst& b : bursts) {
            if (b.time >= start && b.time < end)
                Emit(b.count);
        }
        emitCarry_ += rateOverTime * step;
        // Whole particles are emitted and the fraction is kept: rate 10 over 0.25 s owes 2.5, so 2
        // appear now and 0.5 carries over.
        const int due = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(due);
        Emit(due);
        time_ = end;
        remaining -= step;
        if (time_ >= cycle) {
            time_ = 0.f;
            if (!looping)
                emitting_ = false;
        }
    }
    // playing_ outlasts emission until the last particle is gone.
    if (!emitting_ && particles_.empty())
        playing_ = false;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = math::Clamp01(p.age / p.lifetime);
    // endColor multiplies the start colour rather than replacing it, so the default (1, 1, 1, 0)
    // keeps the hue and only fades the alpha.
    const Color end{p.startColor.r * endColor.r, p.startColor.g * endColor.g, p.startColor.b * endColor.b,
                    p.startColor.a * endColor.a};
    return math::Lerp(p.startColor, end, t);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float t = math::Clamp01(p.age / p.lifetime);
    return p.size * math::LerpUnclamped(1.f, endSize, t);
}

Bounds ParticleSystem::WorldBounds() const {
    Bounds b;
    b.center = GetTransform().Position();
    for (const Particle& p : particles_) {
        // Padding by the full size covers the dot however the camera turns it, as a square's
        // corner lies about 0.71 of its width from the centre.
        b.Encapsulate(p.position + Vec3(SizeOf(p)));
        b.Encapsulate(p.position - Vec3(SizeOf(p)));
    }
    return b;
}

}  // namespace engine
