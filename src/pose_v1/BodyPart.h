#pragma once
// The game's limb keys, shared by both game versions: the first keys its
// effectors, target points and presets by them, the second its rope attaches
// and pose data. Not the IK solver's set (engine::ik::BodyPart), which ends
// with the legs where this one ends with the feet.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"

namespace pose_v1 {

enum class BodyPart : int32_t {
    LeftArm = 0,
    RightArm = 1,
    LeftFoot = 2,
    RightFoot = 3,
};
inline constexpr int kBodyPartCount = 4;

// "LeftArm", ...; "BodyPart(7)" for a value outside the set, so a log line
// about a bad value still says what it was.
std::string BodyPartName(BodyPart part);

}  // namespace pose_v1

namespace engine::reflect {
template <>
struct EnumNames<pose_v1::BodyPart> {
    static const std::vector<std::pair<std::string, int>>* Get() {
        static const std::vector<std::pair<std::string, int>> names = {
            {"LeftArm", 0}, {"RightArm", 1}, {"LeftFoot", 2}, {"RightFoot", 3}};
        return &names;
    }
};
}  // namespace engine::reflect
