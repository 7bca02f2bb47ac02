#pragma once
// Scalar helpers: rounding, clamping, exact-zero tests and wrapping of
// angles and fractions.
namespace utils {

class FloatExtensionMethods {
  public:
    // Nearest integer, halves to the even neighbour. Values beyond the int
    // range saturate; not-a-number gives 0.
    static int RoundToInt(float f);
    // `min` is applied first: with min > max every value ends at one of them.
    static float Clamp(float f, float min, float max);
    static float Clamp01(float f);
    static float Abs(float f);

    // Against the smallest positive single-precision value: only zero (of
    // either sign) is equal to zero; not-a-number is neither.
    static bool IsEqualToZero(float f);
    static bool NotEqualToZero(float f);

    // Into [-180, 180]: the truncating remainder by 360, then one turn up or
    // down (540 gives 180, -190 gives 170).
    static float Wrap180(float x);
    // Into [0, 1): the truncating remainder by 1, plus 1 when negative.
    static float Wrap1(float x);
    // x - floor(x).
    static float GetFraction(float x);
};

}  // namespace utils
