/*
 * Looks a limb's name up in the EnumNames table, so a new limb needs an entry there to print by
 * name.
 */
#include "pose_v1/BodyPart.h"

#include <fmt/format.h>

namespace pose_v1 {

std::string BodyPartName(BodyPart part) {
    for (const auto& [name, value] : *engine::reflect::EnumNames<BodyPart>::Get())
        if (value == static_cast<int>(part))
            return name;
    return fmt::format("BodyPart({})", static_cast<int>(part));
}

}  // namespace pose_v1
