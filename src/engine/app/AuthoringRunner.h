#pragma once
// The content-building command, `limber --author SCRIPT.json [--check]`:
// opens the script's scene in a headless run (rendering offscreen when the
// script asks for pixels), plays its steps (AuthoringScript.h), then saves
// every scene and data asset the steps changed back to its content file,
// atomically and only inside the content folder. With `check` it writes
// nothing and fails, naming the files, when any would change: CI runs it to
// keep recorded content what its script makes.
//
// What counts as a change. Before and after each step other than `frames`
// the open scene and every loaded data asset are described as the content
// writers would write them; what a step changed is the difference of the
// two. Those differences, and only they, are applied to each file as it
// stands, so running frames (physics settling, IK bending the limbs,
// start-up code showing a panel) never leaks simulated state into content,
// and a file changes by exactly the entries the steps changed. A file whose
// layout the difference does not fit (a hand-written file with another
// structure) is reported, not guessed at.
//
// Failures: any step that fails (an unknown entity path, component, field,
// button or method, a value that does not read, a button or method that
// throws or logs an error) ends the run with a message naming the script,
// the step's JSON path and what was wrong, and nothing is saved.
//
// The run uses a data folder of its own (a temporary one unless
// HostOptions::dataDir names one), so authoring never touches a player's
// progress or preferences.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/HostOptions.h"

namespace engine::app {

struct AuthoringReport {
    bool ok = true;
    std::string error;  // the first failure; empty when ok
    bool check = false;
    // Content paths whose files the steps changed: written, or with check,
    // those that would be.
    std::vector<std::string> changed;
    std::vector<std::string> written;

    // The run's one closing line.
    std::string Line() const;
};

// `options` carries the content folder, the seed, the frame time and the log
// file; its scene, frame budget and driver are the script's business and
// ignored.
AuthoringReport RunAuthoringScript(const std::filesystem::path& script, bool check, HostOptions options);

}  // namespace engine::app
