#pragma once
// The states of a first-version level and the signal that changes them. The
// pose checker fires ChangeCurrentSilhouette and Finish, the silhouettes fire
// GamePlay once a pose change has blended in, the level flow's keyboard
// shortcut fires Finish; the level flow is the only handler.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reflect/Codec.h"
#include "framework/signals/ISignal.h"

namespace pose_v1 {

enum class LevelState : int32_t {
    Start = 0,
    GamePlay = 1,
    ChangeCurrentSilhouette = 2,
    Finish = 3,
};

struct ChangeState : framework::ISignal {
    LevelState State = LevelState::Start;
};

}  // namespace pose_v1

namespace engine::reflect {
template <>
struct EnumNames<pose_v1::LevelState> {
    static const std::vector<std::pair<std::string, int>>* Get() {
        static const std::vector<std::pair<std::string, int>> names = {
            {"Start", 0}, {"GamePlay", 1}, {"ChangeCurrentSilhouette", 2}, {"Finish", 3}};
        return &names;
    }
};
}  // namespace engine::reflect
