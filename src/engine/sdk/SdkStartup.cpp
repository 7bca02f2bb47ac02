// Brings up the run's SDK stand-ins from the host's options. Start-up hooks
// run in name order: "engine." hooks come before the game's, so handlers the
// game attaches in its own start-up hooks belong to this run's set.
#include "engine/app/Host.h"
#include "engine/content/ContentLibrary.h"
#include "engine/sdk/Sdks.h"

namespace engine::sdk {
namespace {

[[maybe_unused]] const bool g_registered = app::Host::RegisterStartupHook("engine.sdk", [](app::Host& host) {
    Settings settings =
        Settings::Load(host.Content().Root(), host.DataDir(), host.Options().remote, host.Options().ads);
    Sdks::BeginRun(std::move(settings), host.DataDir(), host.GetRuntime());
});

}  // namespace
}  // namespace engine::sdk
