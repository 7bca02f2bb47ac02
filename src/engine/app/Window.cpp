// epoxy first: SDL must not pull in its own GL declarations.
#include <epoxy/gl.h>

#include "engine/app/Window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShaderVariants.h"

namespace engine::app {
namespace {

std::string KeyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

// Mesa unloads its driver with the last context, and with it the only
// references to a few of the driver's own allocations, which leak checkers
// then report at exit. Keeping the driver mapped (as the next context would
// need it anyway) keeps them reachable.
void KeepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Video off, and SDL as a whole once nothing else of it runs.
void ShutDownVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

struct Window::Presenter {
    gl::ShaderVariants programs{"Present", shaders::BackgroundVertex, shaders::PresentFragment, {"SCALED"}};
    gl::Handle vao;
    ~Presenter() {
        if (vao.Live())
            glDeleteVertexArrays(1, &vao.id);
    }
};

bool Window::DisplayAvailable() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string& error) {
    // SDL_VIDEODRIVER in the environment still wins over this hint.
    if (options.offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    w->offscreen_ = w->driver_ == "offscreen";
    // Without a reachable display SDL falls back to drivers nobody can see;
    // a window that asked to be seen must not run on in them.
    if (!options.offscreen && (w->offscreen_ || w->driver_ == "dummy")) {
        error = "no display to show a window on (SDL fell back to its \"" + w->driver_ + "\" video driver)";
        ShutDownVideo();
        return nullptr;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // First with alpha and depth, so the renderer can draw its frame right
    // in the window (see HoldsScreenImage); a system that offers no such
    // framebuffer still gets a window without them, and the copy.
    for (const bool withFrame : {true, false}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, withFrame ? 8 : 0);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, withFrame ? 24 : 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      std::max(1, options.width), std::max(1, options.height), flags);
        if (!w->window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (w->context_)
            break;
        error = std::string("cannot create a GL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
    }
    if (!w->context_) {
        ShutDownVideo();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    KeepGlDriverLoaded();
    w->SetVsync(options.vsync);
    gl::Device::ContextCreated();
    GLint alphaBits = 0, depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                          &alphaBits);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                          &depthBits);
    // A query the GL refuses leaves an error, not a reason to stop.
    while (glGetError() != GL_NO_ERROR) {
    }
    w->holdsScreenImage_ = alphaBits >= 8 && depthBits >= 24;
    w->RefreshSize();
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0)
        Screen::SetDpi(dpi);
    return w;
}

Window::~Window() {
    if (context_) {
        presenter_.reset();  // its GL objects go while the context is still there
        gl::Device::ContextDestroying();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_)
        SDL_DestroyWindow(window_);
    if (window_ || context_)
        ShutDownVideo();
}

void Window::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0)
        SDL_GetWindowSize(window_, &w, &h);
    drawableWidth_ = std::max(1, w);
    drawableHeight_ = std::max(1, h);
    Screen::SetSize(drawableWidth_, drawableHeight_);
}

bool Window::PumpEvents(InputState* input) {
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    auto mouseToPixels = [&](int x, int y) {
        const float sx = static_cast<float>(drawableWidth_) / static_cast<float>(std::max(1, windowW));
        const float sy = static_cast<float>(drawableHeight_) / static_cast<float>(std::max(1, windowH));
        return Vec2{static_cast<float>(x) * sx,
                    static_cast<float>(drawableHeight_) - static_cast<float>(y) * sy};
    };
    auto fingerToPixels = [&](float x, float y) {
        return Vec2{x * static_cast<float>(drawableWidth_), (1.f - y) * static_cast<float>(drawableHeight_)};
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        const bool consumed = eventFilter_ && eventFilter_(e);
        const bool pointerToGame = input && !consumed && !pointerCaptured_;
        const bool keysToGame = input && !consumed && !keyboardCaptured_;
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    quit_ = true;
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                         e.window.event == SDL_WINDOWEVENT_RESIZED)
                    RefreshSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (pointerToGame && e.button.which != SDL_TOUCH_MOUSEID &&
                    e.button.button == SDL_BUTTON_LEFT) {
                    mouseHeld_ = true;
                    const Vec2 p = mouseToPixels(e.button.x, e.button.y);
                    input->OnPointerDown(p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (input && (pointerToGame || mouseHeld_) && e.button.which != SDL_TOUCH_MOUSEID &&
                    e.button.button == SDL_BUTTON_LEFT) {
                    mouseHeld_ = false;
                    const Vec2 p = mouseToPixels(e.button.x, e.button.y);
                    input->OnPointerUp(p.x, p.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (pointerToGame && e.motion.which != SDL_TOUCH_MOUSEID) {
                    const Vec2 p = mouseToPixels(e.motion.x, e.motion.y);
                    input->OnPointerMove(p.x, p.y);
                }
                break;
            case SDL_FINGERDOWN:
                if (pointerToGame && !touchHeld_) {
                    touchHeld_ = true;
                    primaryFinger_ = e.tfinger.fingerId;
                    const Vec2 p = fingerToPixels(e.tfinger.x, e.tfinger.y);
                    input->OnPointerDown(p.x, p.y);
                }
                break;
            case SDL_FINGERMOTION:
                if (pointerToGame && touchHeld_ && e.tfinger.fingerId == primaryFinger_) {
                    const Vec2 p = fingerToPixels(e.tfinger.x, e.tfinger.y);
                    input->OnPointerMove(p.x, p.y);
                }
                break;
            case SDL_FINGERUP:
                // Only a touch the game saw begin is held, so its end always reaches the game.
                if (input && touchHeld_ && e.tfinger.fingerId == primaryFinger_) {
                    touchHeld_ = false;
                    const Vec2 p = fingerToPixels(e.tfinger.x, e.tfinger.y);
                    input->OnPointerUp(p.x, p.y);
                }
                break;
            case SDL_KEYDOWN:
                if (keysToGame && e.key.repeat == 0) {
                    std::string name = KeyName(e.key.keysym.sym);
                    input->OnKeyDown(name);
                    keysHeld_.insert(std::move(name));
                }
                break;
            case SDL_KEYUP:
                if (input) {
                    const std::string name = KeyName(e.key.keysym.sym);
                    const bool held = keysHeld_.erase(name) > 0;
                    if (keysToGame || held)
                        input->OnKeyUp(name);
                }
                break;
            default:
                break;
        }
    }
    RefreshSize();
    return !quit_;
}

void Window::SetVsync(bool on) {
    const int interval = on ? 1 : 0;
    if (interval == swapInterval_)
        return;
    swapInterval_ = interval;
    SDL_GL_SetSwapInterval(interval);
}

void Window::ShowError(const std::string& message) {
    if (offscreen_ || driver_ == "dummy")
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Limber", message.c_str(), window_);
}

void Window::Present(RenderTexture& image) {
    if (image.InWindow()) {  // drawn here already
        Present();
        return;
    }
    // The image is drawn over the window rather than blitted: a software GL
    // builds its blit program afresh in every process (it never comes from
    // the shader cache), which held the first frame back by tens of
    // milliseconds; a program of our own is cached like the others, and
    // costs the same as the blit after. Filtered for a window of another
    // size; at the same size each pixel copies its texel.
    if (!image.BindColorTexture(0))
        return;
    if (!presenter_)
        presenter_ = std::make_unique<Presenter>();
    if (!presenter_->vao.Live()) {
        GLuint id = 0;
        glGenVertexArrays(1, &id);
        presenter_->vao.Set(id);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool sameSize = image.Width() == drawableWidth_ && image.Height() == drawableHeight_;
    gl::ShaderProgram& program = presenter_->programs.Get(sameSize ? 0u : 1u);
    if (program.Use()) {
        program.Set("u_image", 0);
        glBindVertexArray(presenter_->vao.id);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
    }
    Present();
}

void Window::Present() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
    if (overlayDraw_)
        overlayDraw_();
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine::app
