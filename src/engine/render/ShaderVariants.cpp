/*
 * Turns a bit set of switches into a ShaderProgram, made once for each distinct set and kept.
 */
#include "engine/render/ShaderVariants.h"

namespace engine::gl {

ShaderVariants::ShaderVariants(std::string name, std::string vertexSource, std::string fragmentSource,
                               std::vector<std::string> switches)
    : name_(std::move(name)),
      vertexSource_(std::move(vertexSource)),
      fragmentSource_(std::move(fragmentSource)),
      switches_(std::move(switches)) {}

ShaderProgram& ShaderVariants::Get(uint32_t set) {
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. With three switches the
    // mask is 7, so set 13 becomes 5: switches 0 and 2, labelled like "Name A+C".
    set &= switches_.size() >= 32 ? ~0u : (1u << switches_.size()) - 1u;
    auto it = programs_.find(set);
    if (it != programs_.end())
        return *it->second;
    std::string defines;
    std::string label = name_;
    for (size_t i = 0; i < switches_.size(); ++i) {
        if ((set >> i & 1u) == 0)
            continue;
        defines += "#define " + switches_[i] + "\n";
        label += (label.size() == name_.size() ? " " : "+") + switches_[i];
    }
    auto program = std::make_unique<ShaderProgram>(label, vertexSource_, fragmentSource_, std::move(defines));
    return *programs_.emplace(set, std::move(program)).first->second;
}

}  // namespace engine::gl
