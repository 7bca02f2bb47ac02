/*
 * Checks an address's scheme and characters, remembers it, and hands it to SDL if a visible window
 * is up.
 */
#include "engine/app/Application.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string& LastUrl() {
    static std::string url;
    return url;
}

bool HasAllowedScheme(const std::string& url) {
    std::string lower = url.substr(0, std::min<size_t>(url.size(), 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0 ||
           lower.rfind("mailto:", 0) == 0;
}

bool HasUnsafeCharacters(const std::string& url) {
    // Read as unsigned, bytes from 0x80 up are large values and pass; as signed chars they would
    // be negative and be refused as if they were control characters.
    return std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

bool VisibleWindowRunning() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

bool Application::OpenURL(const std::string& url) {
    if (url.empty() || !HasAllowedScheme(url) || HasUnsafeCharacters(url)) {
        Log::Error("OpenURL: refused an address that is not a plain http, https or mailto address");
        return false;
    }
    // Stored ahead of the window check, so a headless run can still read what was asked for.
    LastUrl() = url;
    if (!VisibleWindowRunning()) {
        Log::Info("OpenURL: no window, the address is not opened");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Error("OpenURL: the system could not open the address: {}", SDL_GetError());
        return false;
    }
    return true;
}

const std::string& Application::LastRequestedURL() {
    return LastUrl();
}

}  // namespace engine
