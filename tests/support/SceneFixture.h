#pragma once
// A headless application for tests: a host on simulated time with its own
// temporary data folder, the log captured in memory, a scene loaded from
// content (the game's, or a small fixture folder) and frames stepped with
// input made up on the spot.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Host.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace limber::testing {

class SceneFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a host on `contentDir` (default: the game's content) at
    // `scenePath` (empty: build index 0) and runs the first frame, in which
    // the scene loads. Returns false when the host could not start.
    bool Start(const std::string& scenePath = {}, const std::filesystem::path& contentDir = {},
               engine::app::HostOptions options = {});
    // A copy of the game's content whose version sequences are the
    // placeholder rooms (menus, no level to play): for tests of start-up,
    // the menus and the scene progression that must not depend on what the
    // real levels hold. Made once per test, removed with it.
    std::filesystem::path PlaceholderContent();

    void Step(int frames = 1);
    // Steps until `done` holds or `maxFrames` ran; returns whether it held.
    template <typename F>
    bool StepUntil(F&& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }

    // Pointer events land in the next frame stepped.
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);
    void Tap(float x, float y);  // down and up in one frame, then steps it

    engine::app::Host& Host() { return *host_; }
    engine::Runtime& Runtime() { return host_->GetRuntime(); }
    engine::Scene* ActiveScene() { return Runtime().Scenes().ActiveScene(); }
    engine::MemorySink& Log() { return *log_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    std::string ReadDataFile(const std::string& name) const;

  private:
    std::filesystem::path dataDir_;
    std::filesystem::path placeholderContent_;
    std::shared_ptr<engine::MemorySink> log_;
    std::unique_ptr<engine::app::Host> host_;
};

// A fresh, empty temporary folder removed by the destructor.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace limber::testing
