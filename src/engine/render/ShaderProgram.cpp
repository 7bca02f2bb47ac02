/*
 * Compiles a vertex and a fragment source, links them and passes uniform values to the result. Use
 * drives it: it builds the program when there is no live one, remembers a failure for the current
 * device generation, and makes the program current. The Set calls find their location through a
 * cache that Build clears, and write to whichever program GL has current, so Use has to succeed on
 * this object first.
 */
#include "engine/render/ShaderProgram.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    // GL's length counts the closing null, which would otherwise end up in the log message along
    // with trailing newlines.
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n'))
        log.pop_back();
    return log;
}

// The source with `defines` after its first line (the #version line, which
// must stay first).
std::string WithDefines(const std::string& source, const std::string& defines) {
    // The defines go in as they are, so they need a newline at the end: otherwise the last one
    // would run into the source's second line.
    if (defines.empty())
        return source;
    const size_t eol = source.find('\n');
    if (eol == std::string::npos)
        return source + "\n" + defines;
    std::string out = source;
    out.insert(eol + 1, defines);
    return out;
}

GLuint Compile(GLenum stage, const std::string& source, const std::string& programName) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::Error("Shader \"{}\" ({} stage) does not compile: {}", programName,
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(shader, false));
        glDeleteShader(shader);
        // 0 is never a valid shader name, so Build can test the result directly.
        return 0;
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string name, std::string vertexSource, std::string fragmentSource,
                             std::string defines)
    : name_(std::move(name)),
      vertexSource_(std::move(vertexSource)),
      fragmentSource_(std::move(fragmentSource)),
      defines_(std::move(defines)) {}

ShaderProgram::~ShaderProgram() {
    if (program_.Live())
        glDeleteProgram(program_.id);
}

bool ShaderProgram::Build() {
    // Locations belong to one linked program, so those cached for an earlier one, including -1 for
    // names asked for too early, must go.
    locations_.clear();
    program_.Forget();
    const GLuint vs = Compile(GL_VERTEX_SHADER, WithDefines(vertexSource_, defines_), name_);
    // The fragment stage is not compiled after the vertex stage failed, so only one stage's errors
    // are logged.
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, WithDefines(fragmentSource_, defines_), name_) : 0;
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::Error("Shader \"{}\" does not link: {}", name_, InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    program_.Set(program);
    return true;
}

bool ShaderProgram::Use() {
    if (!Device::Available())
        return false;
    if (!program_.Live()) {
        // A build that failed is not tried again until the device generation changes, so its
        // errors are not logged at every draw.
        if (failedGeneration_ == Device::Generation())
            return false;
        if (!Build()) {
            failedGeneration_ = Device::Generation();
            return false;
        }
    }
    glUseProgram(program_.id);
    return true;
}

int ShaderProgram::Location(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end())
        return it->second;
    // -1 is cached too, so a uniform the program lacks costs one GL query.
    const int location = program_.Live() ? glGetUniformLocation(program_.id, name) : -1;
    locations_.emplace(name, location);
    return location;
}

void ShaderProgram::Set(const char* name, int v) {
    if (const int l = Location(name); l >= 0)
        glUniform1i(l, v);
}
void ShaderProgram::Set(const char* name, float v) {
    if (const int l = Location(name); l >= 0)
        glUniform1f(l, v);
}
void ShaderProgram::Set(const char* name, const Vec2& v) {
    if (const int l = Location(name); l >= 0)
        glUniform2f(l, v.x, v.y);
}
void ShaderProgram::Set(const char* name, const Vec3& v) {
    if (const int l = Location(name); l >= 0)
        glUniform3f(l, v.x, v.y, v.z);
}
void ShaderProgram::Set(const char* name, const Vec4& v) {
    if (const int l = Location(name); l >= 0)
        glUniform4f(l, v.x, v.y, v.z, v.w);
}
void ShaderProgram::Set(const char* name, const Mat4& m) {
    if (const int l = Location(name); l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::Set(const char* name, const glm::mat3& m) {
    if (const int l = Location(name); l >= 0)
        glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::SetArray(const char* name, const Vec4* values, int count) {
    // Also keeps values[0] from being read when the array is empty.
    if (count <= 0)
        return;
    if (const int l = Location(name); l >= 0)
        glUniform4fv(l, count, glm::value_ptr(values[0]));
}

}  // namespace engine::gl
