/*
 * Keeps the living particles in one vector and computes colour and size on demand from each one's
 * age. Every frame OnFrame hands the scene clock's step to Simulate, which ages and moves the
 * particles, drops the dead and then passes the steady rate to Emit; Play passes the burst to Emit
 * directly. Emit is the one place that adds particles, so the maxParticles limit holds on both
 * paths.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/scene/scene.h"

namespace dangle {

namespace {

Color Mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

// A unit vector perpendicular to `v` (unit length).
glm::vec3 AnyPerpendicular(const glm::vec3& v) {
    // Crossing with a nearly parallel axis would give a vector close to zero that normalises
    // badly, so y replaces x once |v.x| reaches 0.9.
    const glm::vec3 other = std::abs(v.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, other));
}

}  // namespace

void ParticleSystem::EnsureRandom() {
    if (randomReady_) return;
    random_.Seed(seed != 0 ? static_cast<uint64_t>(seed) : Object().Id() * 0x9E3779B97F4A7C15ull + 1);
    randomReady_ = true;
}

ParticleSystem::Cone ParticleSystem::EmissionCone() const {
    glm::vec3 axis = direction;
    const float len = glm::length(axis);
    axis = len > 1e-6f ? axis / len : glm::vec3(0, 1, 0);
    axis = glm::normalize(GetTransform().TransformDirection(axis));
    // Uniform over the cap of the sphere within `spread` of the axis.
    const float maxAngle = glm::radians(std::clamp(spread, 0.0f, 180.0f));
    const glm::vec3 u = AnyPerpendicular(axis);
    return Cone{axis, u, glm::cross(axis, u), std::cos(maxAngle)};
}

glm::vec3 ParticleSystem::RandomDirection(const Cone& cone) {
    // An even draw of the cosine gives equal areas of the sphere equal chances: with a spread of
    // 180, cosMax is -1 and cosT runs evenly from 1 to -1.
    const float cosT = 1.0f - random_.Value() * (1.0f - cone.cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = random_.Value() * glm::two_pi<float>();
    return cone.axis * cosT + (cone.u * std::cos(phi) + cone.w * std::sin(phi)) * sinT;
}

void ParticleSystem::Emit(int count) {
    EnsureRandom();
    const glm::vec3 origin = GetTransform().Position();
    const int room = std::max(maxParticles, 0) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Cone cone = EmissionCone();
    if (particles_.empty()) particles_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle p;
        const glm::vec3 dir = RandomDirection(cone);
        p.position = origin;
        // The cube root spreads the starts evenly through the volume instead of crowding them at
        // the centre.
        if (shapeRadius > 0.0f) p.position += dir * shapeRadius * std::cbrt(random_.Value());
        p.velocity = dir * random_.Range(speed.x, speed.y);
        p.lifetime = std::max(random_.Range(lifetime.x, lifetime.y), 1e-3f);
        p.startSize = std::max(random_.Range(size.x, size.y), 0.0f);
        particles_.push_back(p);
    }
}

void ParticleSystem::Play() {
    emitting_ = true;
    rateCarry_ = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Simulate(float dt) {
    if (!(dt > 0.0f)) return;
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    // Removed before emitting, so the dead free their room under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (emitting_ && emissionRate > 0.0f) {
        rateCarry_ += emissionRate * dt;
        const int n = static_cast<int>(rateCarry_);
        // The fraction waits for later frames: at 20 a second and steps of 0.016 s each frame adds
        // 0.32, so the fourth reaches 1.28, emits one and carries 0.28.
        rateCarry_ -= static_cast<float>(n);
        Emit(n);
    }
}

Color ParticleSystem::ColorAt(const Particle& p) const { return Mix(startColor, endColor, std::clamp(p.Life(), 0.0f, 1.0f)); }

float ParticleSystem::SizeAt(const Particle& p) const {
    const float t = std::clamp(p.Life(), 0.0f, 1.0f);
    return p.startSize * (1.0f + (endSize - 1.0f) * t);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnFrame() {
    const Scene* scene = GetScene();
    Simulate(scene ? scene->Clock().deltaTime : 0.0f);
}

}  // namespace dangle
