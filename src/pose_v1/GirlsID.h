#pragma once
// Which figure of a first-version level an effector, a target point or a
// preset belongs to; a level shows one figure (A1) or two (A1 and B1).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"

namespace pose_v1 {

enum class GirlsID : int32_t {
    A1 = 0,
    B1 = 1,
};

}  // namespace pose_v1

namespace engine::reflect {
template <>
struct EnumNames<pose_v1::GirlsID> {
    static const std::vector<std::pair<std::string, int>>* Get() {
        static const std::vector<std::pair<std::string, int>> names = {{"A1", 0}, {"B1", 1}};
        return &names;
    }
};
}  // namespace engine::reflect
