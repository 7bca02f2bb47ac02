#pragma once
// A linked GLSL program with cached uniform locations. Compiled on first
// use in the current context; a program that fails to compile logs its
// messages once per context and then draws nothing. `defines` (lines of
// "#define ...") go right after each stage's #version line, so one source
// can be built with parts of it switched off.
#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/render/GraphicsDevice.h"

namespace engine::gl {

class ShaderProgram {
  public:
    ShaderProgram(std::string name, std::string vertexSource, std::string fragmentSource,
                  std::string defines = {});
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    const std::string& Name() const { return name_; }
    // Makes the program current; false when it cannot be built.
    bool Use();

    // Setters for the current program; unknown names are ignored, as GL
    // drops uniforms a shader does not use.
    void Set(const char* name, int v);
    void Set(const char* name, float v);
    void Set(const char* name, const Vec2& v);
    void Set(const char* name, const Vec3& v);
    void Set(const char* name, const Vec4& v);
    void Set(const char* name, const Color& c) { Set(name, c.ToVec4()); }
    void Set(const char* name, const Mat4& m);
    void Set(const char* name, const glm::mat3& m);
    void SetArray(const char* name, const Vec4* values, int count);

  private:
    bool Build();
    int Location(const char* name);

    std::string name_;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::string defines_;
    Handle program_;
    uint32_t failedGeneration_ = 0;
    std::unordered_map<std::string, int> locations_;
};

}  // namespace engine::gl
