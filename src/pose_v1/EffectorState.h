#pragma once
// Where a limb handle stands between the finger and the pose checker. The
// drag handler moves a handle that is not Saved and marks it Lost on
// release; the pose checker turns a Lost handle inside its target into a
// placed one (Saved) or sends it back (Free).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"

namespace pose_v1 {

enum class EffectorState : int32_t {
    Free = 0,
    Held = 1,
    Lost = 2,
    Saved = 3,
    // Declared for content that names it; nothing sets it.
    ReadyToBeSaved = 4,
};

}  // namespace pose_v1

namespace engine::reflect {
template <>
struct EnumNames<pose_v1::EffectorState> {
    static const std::vector<std::pair<std::string, int>>* Get() {
        static const std::vector<std::pair<std::string, int>> names = {
            {"Free", 0}, {"Held", 1}, {"Lost", 2}, {"Saved", 3}, {"ReadyToBeSaved", 4}};
        return &names;
    }
};
}  // namespace engine::reflect
