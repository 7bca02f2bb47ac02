#pragma once
// The limbs as the IK solver's scripts name them. Not the game's own limb
// keys: this set ends with the legs, where the game's ends with the feet.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"

namespace engine::ik {

enum class BodyPart : int32_t {
    LeftArm = 0,
    RightArm = 1,
    LeftLeg = 2,
    RightLeg = 3,
};
inline constexpr int kBodyPartCount = 4;

}  // namespace engine::ik

namespace engine::reflect {
template <>
struct EnumNames<ik::BodyPart> {
    static const std::vector<std::pair<std::string, int>>* Get() {
        static const std::vector<std::pair<std::string, int>> names = {
            {"LeftArm", 0}, {"RightArm", 1}, {"LeftLeg", 2}, {"RightLeg", 3}};
        return &names;
    }
};
}  // namespace engine::reflect
