#pragma once
// A request to stop from outside the process (SIGTERM, SIGINT: a closed
// terminal, Ctrl-C, the session ending). The run loop reads it once per
// frame and ends as if the frame budget were spent, so the player's prefs
// are saved and the summary line printed; the second signal of the same
// kind ends the process at once, for a run that no longer reaches its loop.
namespace engine::app {

// Installs the handlers; called once by the executable, never by tests.
void InstallStopSignalHandlers();
bool StopSignalled();

}  // namespace engine::app
