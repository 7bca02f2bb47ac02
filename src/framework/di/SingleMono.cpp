#include "framework/di/SingleMono.h"

namespace framework {

LIMBER_REFLECT_CLASS(SingleMono, framework::InjectedMono);

namespace {
// Main thread only, like every object's life.
int g_liveSingleMonos = 0;
}  // namespace

SingleMono::SingleMono() {
    ++g_liveSingleMonos;
}

SingleMono::~SingleMono() {
    --g_liveSingleMonos;
}

int SingleMono::LiveCount() {
    return g_liveSingleMonos;
}

}  // namespace framework
