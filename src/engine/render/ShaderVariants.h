#pragma once
// One shader source built as several programs, each with a set of its
// switches (#defines) on: the parts a draw does not need are left out of
// its program instead of being skipped at run time. A software rasteriser
// runs both sides of a branch on a uniform for every pixel, so a switch
// that only a uniform turned off still costs its full price there.
//
// Programs are made on first use of their set and kept; asking for a set
// that no draw has asked for before compiles nothing until it is used.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/ShaderProgram.h"

namespace engine::gl {

class ShaderVariants {
  public:
    // `switches[i]` is the name #defined when bit i of a set is on.
    ShaderVariants(std::string name, std::string vertexSource, std::string fragmentSource,
                   std::vector<std::string> switches);

    // The program with the switches of `set` on (bits beyond the switches
    // are ignored).
    ShaderProgram& Get(uint32_t set);
    // How many of the programs have been asked for.
    int Count() const { return static_cast<int>(programs_.size()); }

  private:
    std::string name_;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::vector<std::string> switches_;
    std::unordered_map<uint32_t, std::unique_ptr<ShaderProgram>> programs_;
};

}  // namespace engine::gl
