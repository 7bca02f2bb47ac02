#pragma once
// CPU particles drawn as camera-facing soft dots. A system emits over time
// and in bursts while it plays; each particle starts inside the emission
// shape with a random lifetime, speed and size in the given ranges, falls
// with gravity, slows with drag, and blends from the start colour to the
// end colour (and from full size to endSize times it) over its life.
// Particles live in world space: moving the emitter leaves them behind.
// Simulated in Update with scaled game time, so runs replay identically.
#include <cstdint>
#include <vector>

#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class ParticleShape { Sphere, Cone, Point };

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    static void Reflect(reflect::Registrar<ParticleBurst>& r);
};

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    Color startColor;
};

class ParticleSystem final : public Renderer {
  public:
    ParticleSystem();

    float duration = 5.f;
    bool looping = true;
    bool playOnAwake = true;
    Vec2 startLifetime{1.f, 1.5f};  // seconds, min..max
    Vec2 startSpeed{1.f, 2.f};      // units per second
    Vec2 startSize{0.1f, 0.2f};     // world units across
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float endSize = 1.f;
    float gravityModifier = 0.f;  // times 9.81 units/s² downwards
    float drag = 0.f;             // fraction of speed lost per second
    float rateOverTime = 10.f;    // particles per second while playing
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.f;  // cone half-angle in degrees, around forward
    int maxParticles = 1000;
    uint32_t randomSeed = 0;  // 0: seeded from the instance id

    void Play();
    // Stops emitting; living particles fade out unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances by `dt` seconds (Update does this every frame).
    void Simulate(float dt);

    bool IsPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    float PlaybackTime() const { return time_; }
    // Colour and size of a particle at its current age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    Bounds WorldBounds() const override;

    void OnEnable() override;
    void Update() override;

    static void Reflect(reflect::Registrar<ParticleSystem>& r);

  protected:
    const Material& DefaultMaterial() const override;

  private:
    void EmitOne();
    void SeedIfNeeded();

    std::vector<Particle> particles_;
    Random random_;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    bool autoPlayed_ = false;
    float time_ = 0;       // within the current cycle
    float emitCarry_ = 0;  // fractional particles owed by the rate
};

template <>
struct reflect::EnumNames<ParticleShape> {
    static const std::vector<std::pair<std::string, int>>* Get();
};

}  // namespace engine
