// Brings up the run's SDK stand-ins from the host's options. Start-up hooks
// run in name order: "engine." hooks come before the game's, so handlers the
// game attaches in its own start-up hooks belong to this run's set. The hook
// lives with the host, not with the SDKs, so that the SDK stand-ins know
// nothing of the host that runs them.
#include "engine/app/Host.h"
#include "engine/content/ContentLibrary.h"
#include "engine/sdk/Sdks.h"

namespace engine::app {
namespace {

[[maybe_unused]] const bool g_sdkStartup = Host::RegisterStartupHook("engine.sdk", [](Host& host) {
    sdk::Settings settings =
        sdk::Settings::Load(host.Content().Root(), host.DataDir(), host.Options().remote, host.Options().ads);
    sdk::Sdks::BeginRun(std::move(settings), host.DataDir(), host.GetRuntime());
});

}  // namespace
}  // namespace engine::app
