/*
 * Runs the application without a window for a test and cleans up after it. SetUp makes a private
 * data folder and starts capturing the log, Start builds the host and runs one frame, and the
 * pointer and step methods then drive that host, so they need a Start before them. TearDown undoes
 * this in reverse and also removes the placeholder content if the test asked for it.
 */
#include "support/SceneFixture.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/input/Input.h"

namespace limber::testing {
namespace {
// The process id keeps parallel test programs apart and the counter keeps calls within one program
// apart.
std::filesystem::path MakeTempDir() {
    static std::atomic<int> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto candidate =
            base / ("limber-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
        std::error_code ec;
        // create_directory returns false for a folder that already exists as well as on an error,
        // so only a folder made by this very call is returned; a leftover name is skipped and the
        // next number tried.
        if (std::filesystem::create_directory(candidate, ec))
            return candidate;
    }
    throw std::runtime_error("no temporary folder could be made");
}
}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
    // With an error code a failed removal is ignored, where the other overload would throw out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void SceneFixture::SetUp() {
    dataDir_ = MakeTempDir();
    log_ = std::make_shared<engine::MemorySink>();
    engine::Log::AddSink(log_);
}

void SceneFixture::TearDown() {
    // The host goes first, while its log sink and data folder still exist for whatever its
    // destruction logs or writes.
    host_.reset();
    engine::Log::RemoveSink(log_);
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
    // The stored path is the "content" folder inside the temporary one, so the parent is what has
    // to be removed.
    if (!placeholderContent_.empty())
        std::filesystem::remove_all(placeholderContent_.parent_path(), ec);
    placeholderContent_.clear();
}

std::filesystem::path SceneFixture::PlaceholderContent() {
    if (!placeholderContent_.empty())
        return placeholderContent_;
    placeholderContent_ = MakeTempDir() / "content";
    std::filesystem::copy(LIMBER_CONTENT_DIR, placeholderContent_, std::filesystem::copy_options::recursive);
    // Only the copy is overwritten. The levels named here must also appear in the build.json
    // written below, whose index 0 stays scenes/first.json.
    std::ofstream(placeholderContent_ / "assets" / "scene_config.json", std::ios::trunc) << R"({
  "type": "SceneConfigData",
  "fields": {
    "_firstVersion": [{"scenePath": "scenes/placeholder_level_1.json"}, {"scenePath": "scenes/placeholder_level_2.json"}],
    "_secondVersion": [{"scenePath": "scenes/placeholder_level_3.json"}, {"scenePath": "scenes/placeholder_level_4.json"}]
  }
}
)";
    std::ofstream(placeholderContent_ / "build.json", std::ios::trunc) << R"({
  "scenes": ["scenes/first.json", "scenes/placeholder_level_1.json", "scenes/placeholder_level_2.json",
             "scenes/placeholder_level_3.json", "scenes/placeholder_level_4.json"]
}
)";
    return placeholderContent_;
}

bool SceneFixture::Start(const std::string& scenePath, const std::filesystem::path& contentDir,
                         engine::app::HostOptions options) {
    // These settings override the caller's options, but a content folder set in the options stands
    // when `contentDir` is empty. The data folder lasts for the whole test, so a second Start
    // finds the files the first one left.
    options.headless = true;
    options.dataDir = dataDir_;
    if (!contentDir.empty())
        options.contentDir = contentDir;
    options.scene = scenePath;
    host_ = std::make_unique<engine::app::Host>(options);
    if (!host_->Init())
        return false;
    Step();
    return true;
}

void SceneFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        host_->StepFrame();
}

void SceneFixture::PointerDown(float x, float y) {
    host_->Input().OnPointerDown(x, y);
}
void SceneFixture::PointerMove(float x, float y) {
    host_->Input().OnPointerMove(x, y);
}
void SceneFixture::PointerUp(float x, float y) {
    host_->Input().OnPointerUp(x, y);
}

void SceneFixture::Tap(float x, float y) {
    PointerDown(x, y);
    PointerUp(x, y);
    Step();
}

// A file that does not exist reads as an empty string, the same as an empty file.
std::string SceneFixture::ReadDataFile(const std::string& name) const {
    std::ifstream in(dataDir_ / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace limber::testing
