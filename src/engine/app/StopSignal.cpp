#include "engine/app/StopSignal.h"

#include <csignal>

namespace engine::app {
namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int signal) {
    if (g_stop) {
        // Asked twice: the loop is not getting there; the default ends it.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_stop = 1;
}

}  // namespace

void InstallStopSignalHandlers() {
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
}

bool StopSignalled() {
    return g_stop != 0;
}

}  // namespace engine::app
