/*
 * Tracks the life of the GL context as a generation number that Handle compares against its own.
 * ContextCreated has to run with the new context current, because it queries the driver; after
 * ContextDestroying the generation is 0, so no handle counts as live.
 */
#include "engine/render/GraphicsDevice.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace engine::gl {
namespace {
uint32_t gGeneration = 0;
uint32_t gNextGeneration = 1;
bool gSoftware = false;
}  // namespace

bool Device::Available() {
    return gGeneration != 0;
}

uint32_t Device::Generation() {
    return gGeneration;
}

void Device::ContextCreated() {
    // Numbers are not reused across contexts: the second context gets 2, so handles tagged 1 stay
    // dead.
    gGeneration = gNextGeneration++;
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = renderer ? renderer : "";
    gSoftware = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos;
}

bool Device::IsSoftware() {
    return gSoftware;
}

void Device::ContextDestroying() {
    gGeneration = 0;
}

std::string Device::Description() {
    if (!Available())
        return "no GL context";
    auto str = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s ? s : "?");
    };
    return "GL " + str(GL_VERSION) + " / " + str(GL_RENDERER);
}

bool CheckErrors(const char* where) {
    if (!Device::Available())
        return true;
    bool clean = true;
    // GL can hold several error flags and each glGetError call clears one, hence the loop.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        Log::Error("GL error 0x{:04x} in {}", static_cast<unsigned>(e), where);
        clean = false;
    }
    return clean;
}

}  // namespace engine::gl
