#pragma once
// The GL context the renderer draws with, as far as GPU objects need to know.
//
// GPU objects (buffers, textures, programs, framebuffers) are created lazily
// on first use and remember the context generation they were made in. When
// the context goes away its objects go with it; a handle of an older
// generation is never deleted or used, only recreated. So CPU-side data
// (meshes, textures, materials) can outlive any number of windows, and
// nothing touches GL when no context exists.
#include <cstdint>
#include <string>

namespace engine::gl {

class Device {
  public:
    // True while a GL 3.3 context is current on this thread.
    static bool Available();
    // Changes with every context; 0 while none exists.
    static uint32_t Generation();
    // The window calls these around its context's life.
    static void ContextCreated();
    static void ContextDestroying();
    // "GL 4.5 (Core Profile) Mesa ... / llvmpipe ..." once a context exists.
    static std::string Description();
    // True on a software rasteriser (llvmpipe, softpipe): no GPU.
    static bool IsSoftware();
};

// A GL object name tagged with the generation it belongs to.
struct Handle {
    unsigned id = 0;
    uint32_t generation = 0;
    bool Live() const { return id != 0 && generation != 0 && generation == Device::Generation(); }
    void Set(unsigned newId) {
        id = newId;
        generation = Device::Generation();
    }
    void Forget() {
        id = 0;
        generation = 0;
    }
};

// Logs GL errors raised since the last check, naming `where`; true when none.
bool CheckErrors(const char* where);

}  // namespace engine::gl
