/*
 * Keeps the screen size and dots per inch in process-wide variables, with the default size
 * standing until SetSize replaces it.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {
namespace {
int gWidth = Screen::DefaultWidth;
int gHeight = Screen::DefaultHeight;
float gDpi = 0.f;
}  // namespace

int Screen::Width() {
    return gWidth;
}
int Screen::Height() {
    return gHeight;
}
void Screen::SetSize(int width, int height) {
    gWidth = std::max(1, width);
    gHeight = std::max(1, height);
}
float Screen::Dpi() {
    return gDpi;
}
void Screen::SetDpi(float dpi) {
    gDpi = dpi;
}

}  // namespace engine
