#pragma once
// Everything the command line decides about a run. The host keeps them
// (Host::Options()); the SDK stand-ins take the remote values and advert
// settings from there at start-up, and game code reads those through the
// stand-ins, not from here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::app {

struct HostOptions {
    bool headless = false;
    // Frames to run; unset: headless runs stop after DefaultHeadlessFrames,
    // window runs go until the window closes.
    std::optional<int64_t> frames;
    double fixedDt = 1.0 / 60.0;
    std::filesystem::path inputFile;
    uint64_t seed = 0;
    std::filesystem::path dataDir;     // empty: $XDG_DATA_HOME/limber
    std::filesystem::path contentDir;  // empty: the build's content folder
    std::string scene;                 // start here instead of build index 0
    std::filesystem::path logFile;
    bool autoplay = false;
    std::string autoplayLevels;  // "--autoplay 3": "3"; empty: every level of the sequence
    // The registered driver that plays the run (HostDriver.h); empty: none,
    // unless `autoplay` is set, which names "autoplay".
    std::string driver;
    // With a driver: simulated seconds without progress after which the
    // stall guard ends the run as failed.
    double stallSeconds = DefaultStallSeconds;
    std::vector<std::string> remote;  // KEY=VALUE
    std::string ads;                  // KEY=VALUE,...
    std::filesystem::path screenshot;
    int64_t screenshotFrame = 2;
    bool editor = false;

    static constexpr int64_t DefaultHeadlessFrames = 600;
    // Generous: a level a player finishes in a minute gets five.
    static constexpr double DefaultStallSeconds = 300;
    static constexpr const char* AutoplayDriver = "autoplay";

    // The driver this run is played by, or empty.
    std::string DriverName() const { return !driver.empty() ? driver : autoplay ? AutoplayDriver : ""; }
};

// $XDG_DATA_HOME/limber, else ~/.local/share/limber, else ./limber-data.
std::filesystem::path DefaultDataDir();

}  // namespace engine::app
