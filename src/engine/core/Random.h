#pragma once
// Seedable pseudo-random numbers that are identical on every machine and
// standard library: the generator (xoshiro128**, seeded through splitmix64)
// and every mapping to ranges and shapes are implemented here with plain
// IEEE arithmetic only (no std distributions, no sin/cos), so a run with the
// same seed draws the same numbers everywhere. Not for cryptography.
#include <array>
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class Random {
  public:
    // Seeded with 0 until InitState is called: a run that sets no seed is
    // still reproducible.
    Random() { InitState(0); }
    explicit Random(uint64_t seed) { InitState(seed); }

    // Restarts the sequence for `seed`; equal seeds give equal sequences.
    void InitState(uint64_t seed);

    // The next raw 32 bits.
    uint32_t NextUInt();
    // Uniform in [0, bound); 0 when bound is 0. Unbiased.
    uint32_t NextBelow(uint32_t bound);

    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform between min and max, both included; the order of the bounds does
    // not matter.
    float Range(float min, float max);
    // Uniform whole number from min (included) to maxExclusive (excluded).
    // Returns min when the bounds are equal; when maxExclusive < min the
    // result lies in (maxExclusive, min].
    int Range(int min, int maxExclusive);
    // Uniform point inside the unit disc (boundary included).
    Vec2 InsideUnitCircle();
    // Uniform direction: a point on the unit sphere.
    Vec3 OnUnitSphere();

    // The current engine context's generator; the host seeds it from the
    // command line. Main thread only.
    static Random& Global();

  private:
    std::array<uint32_t, 4> state_{};
};

}  // namespace engine
