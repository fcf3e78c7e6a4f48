#pragma once
// A simple particle effect simulated on the CPU: bursts and a steady rate of round, camera-facing
// particles that fly off, slow down, fall, change colour and size over their life and vanish.
//
//   auto* burst = object->Add<ParticleSystem>();
//   burst->burstCount = 24;
//   burst->Play();            // emits the burst now; keeps emitting `emissionRate` a second
//
// Particles live in world space: once emitted they no longer follow the object. A particle of
// age a and lifetime L is at t = a / L of its life: its colour is startColor mixed towards
// endColor by t, its size its start size times a factor going from 1 to `endSize` by t. It dies
// when a reaches L. Every effect draws its random numbers from its own generator (seeded from
// `seed`, or from the object's id when that is 0), so effects never disturb the game's numbers.
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"
#include "engine/services/random.h"

namespace dangle {

class ParticleSystem : public Component {
    DANGLE_COMPONENT(ParticleSystem)
public:
    struct Particle {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float startSize = 0.1f;
        float Life() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }  // t in [0, 1]
    };

    static void Reflect(FieldBuilder<ParticleSystem>& b) {
        b.Field("playOnAwake", &ParticleSystem::playOnAwake)
            .Field("burstCount", &ParticleSystem::burstCount)
            .Field("emissionRate", &ParticleSystem::emissionRate)
            .Field("lifetime", &ParticleSystem::lifetime)
            .Field("speed", &ParticleSystem::speed)
            .Field("size", &ParticleSystem::size)
            .Field("endSize", &ParticleSystem::endSize)
            .Field("startColor", &ParticleSystem::startColor)
            .Field("endColor", &ParticleSystem::endColor)
            .Field("direction", &ParticleSystem::direction)
            .Field("spread", &ParticleSystem::spread)
            .Field("shapeRadius", &ParticleSystem::shapeRadius)
            .Field("gravity", &ParticleSystem::gravity)
            .Field("drag", &ParticleSystem::drag)
            .Field("maxParticles", &ParticleSystem::maxParticles)
            .Field("additive", &ParticleSystem::additive)
            .Field("seed", &ParticleSystem::seed);
    }

    bool playOnAwake = false;      // Play() each time the component becomes enabled and active
    int burstCount = 20;           // particles emitted at once by Play()
    float emissionRate = 0.0f;     // particles a second while playing
    glm::vec2 lifetime{0.6f, 1.0f};  // seconds, min and max
    glm::vec2 speed{1.0f, 3.0f};     // units a second, min and max
    glm::vec2 size{0.10f, 0.20f};    // start diameter, min and max
    float endSize = 0.0f;          // size factor at the end of life
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec3 direction{0.0f, 1.0f, 0.0f};  // in the object's space
    float spread = 180.0f;         // degrees either side of `direction`; 180 for every way
    float shapeRadius = 0.0f;      // particles start inside a ball this large around the object
    glm::vec3 gravity{0.0f, 0.0f, 0.0f};  // acceleration, world units a second squared
    float drag = 0.0f;             // share of the speed lost a second
    int maxParticles = 500;
    bool additive = false;         // drawn adding light instead of covering
    int seed = 0;

    // Emits the burst and starts the steady emission.
    void Play();
    // Ends the emission; living particles finish their lives.
    void Stop();
    // Removes every particle.
    void Clear();
    // Emits `count` particles now (within maxParticles).
    void Emit(int count);
    // Advances every particle by `dt` seconds (the per-frame step; also for tests).
    void Simulate(float dt);

    bool IsEmitting() const { return emitting_; }
    // Emitting, or some particle still alive.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    int AliveCount() const { return static_cast<int>(particles_.size()); }

    Color ColorAt(const Particle& p) const;
    float SizeAt(const Particle& p) const;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    // The cone particles leave in: the world axis, two unit vectors across it, and the cosine of
    // the widest angle from it. The same for every particle of one emission.
    struct Cone {
        glm::vec3 axis, u, w;
        float cosMax;
    };
    void EnsureRandom();
    Cone EmissionCone() const;
    glm::vec3 RandomDirection(const Cone& cone);

    std::vector<Particle> particles_;
    bool emitting_ = false;
    float rateCarry_ = 0.0f;
    bool randomReady_ = false;
    Random random_;
};

}  // namespace dangle
