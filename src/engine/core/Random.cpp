#include "engine/core/Random.h"

#include <cmath>

namespace engine {
namespace {

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [-1, 1].
float Signed(Random& random) {
    return random.Value() * 2.f - 1.f;
}

}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x);
    const uint64_t b = SplitMix64(x);
    state_ = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
              static_cast<uint32_t>(b >> 32)};
    // xoshiro never leaves the all-zero state; splitmix64 cannot realistically
    // produce it, but a stuck generator would be silent, so rule it out.
    if (state_[0] == 0 && state_[1] == 0 && state_[2] == 0 && state_[3] == 0)
        state_[0] = 1;
}

uint32_t Random::NextUInt() {
    const uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
    const uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

uint32_t Random::NextBelow(uint32_t bound) {
    if (bound == 0)
        return 0;
    // Lemire's multiply-shift with rejection of the biased low products.
    uint64_t product = static_cast<uint64_t>(NextUInt()) * bound;
    auto low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = static_cast<uint64_t>(NextUInt()) * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32);
}

float Random::Value() {
    // 24 bits fill a float's mantissa. Dividing in double by 2^24 - 1 is
    // correctly rounded, reaches 1 exactly and never passes it.
    return static_cast<float>(static_cast<double>(NextUInt() >> 8) / 16777215.0);
}

float Random::Range(float min, float max) {
    const float t = Value();
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    if (t >= 1.f)
        return max;
    const float v = min + (max - min) * t;
    // Rounding of (max - min) * t may step just outside the bounds.
    return v < lo ? lo : (v > hi ? hi : v);
}

int Random::Range(int min, int maxExclusive) {
    if (min == maxExclusive)
        return min;
    const int64_t span = static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(min);
    const auto width = static_cast<uint32_t>(span < 0 ? -span : span);
    const int64_t offset = NextBelow(width);
    return static_cast<int>(span > 0 ? min + offset : min - offset);
}

Vec2 Random::InsideUnitCircle() {
    // Rejection from the square keeps the draw to arithmetic that every
    // machine rounds alike (no trigonometry).
    for (;;) {
        const float x = Signed(*this);
        const float y = Signed(*this);
        if (x * x + y * y <= 1.f)
            return {x, y};
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        const float x = Signed(*this);
        const float y = Signed(*this);
        const float z = Signed(*this);
        const float lengthSquared = x * x + y * y + z * z;
        // Points near the centre have no reliable direction.
        if (lengthSquared > 1e-6f && lengthSquared <= 1.f) {
            const float length = std::sqrt(lengthSquared);
            return {x / length, y / length, z / length};
        }
    }
}

}  // namespace engine
