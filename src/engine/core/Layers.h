#pragma once
// Layers: every entity sits on one of kLayerCount layers, and a layer mask
// (a camera's culling mask, a ray's filter) is an int with one bit per
// layer, bit n for layer n; -1 is every layer.

namespace engine {

inline constexpr int kLayerCount = 32;

constexpr bool IsValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

// Whether `mask` holds `layer`; an out-of-range layer is in no mask.
constexpr bool MaskHasLayer(int mask, int layer) {
    return IsValidLayer(layer) && ((static_cast<unsigned>(mask) >> layer) & 1u) != 0;
}

}  // namespace engine
