// The first version's levels played by the autoplay from the first scene,
// as `limber --autoplay` plays them: every level of the sequence won in
// order, each reward what the score table gives for the attempts (tripled
// when the extra-reward advert paid out) and credited to the balance, and
// the level number and the balance kept across a restart in the middle
// of the sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/app/Host.h"
#include "engine/core/Log.h"
#include "monetization/AdsSystem.h"
#include "support/LevelSequence.h"
#include "support/SceneFixture.h"

namespace {

using engine::app::Host;
using engine::app::HostOptions;
using engine::app::RunSummary;
using limber::testing::TempDir;

struct LevelLine {
    int level = 0, attempts = 0, reward = 0, money = 0;
};

// The win panel's reward for `attempts` with the level's default tiers.
int PlainReward(int attempts) {
    const int base = attempts <= 16 ? 900 : attempts <= 32 ? 600 : 300;
    return std::max(0, base - 2 * attempts);
}

// The scene names of the first version's sequence, in play order.
std::vector<std::string> FirstVersionScenes() {
    std::vector<std::string> names;
    for (const std::string& path : limber::testing::LevelSequence(LIMBER_CONTENT_DIR, "_firstVersion")) {
        const size_t slash = path.rfind('/') + 1;
        names.push_back(path.substr(slash, path.rfind('.') - slash));
    }
    return names;
}

class PoseAutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Log::AddSink(log_); }
    void TearDown() override { engine::Log::RemoveSink(log_); }

    // One run of the game from build index 0 on the shared data folder.
    RunSummary Play(const std::string& levels, uint64_t seed) {
        log_->Clear();
        HostOptions options;
        options.headless = true;
        options.autoplay = true;
        options.autoplayLevels = levels;
        options.seed = seed;
        options.dataDir = data_.Path();
        // The advert provider outlives a run; each run here stands for a process.
        monetization::AdsSystem::SetProvider(nullptr);
        Host host(options);
        if (!host.Init())
            return host.Run();
        return host.Run();
    }

    std::vector<LevelLine> LevelLines() const {
        static const std::regex line(R"(level (\d+): won, (\d+) attempts, reward (-?\d+), money (-?\d+))");
        std::vector<LevelLine> out;
        for (const engine::LogEntry& e : log_->Entries()) {
            std::smatch m;
            if (std::regex_match(e.text, m, line))
                out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])});
        }
        return out;
    }

    // The scenes the autoplay began, in order.
    std::vector<std::string> ScenesPlayed() const {
        static const std::regex line(R"re(playing level \d+ \("([^"]+)"\).*)re");
        std::vector<std::string> out;
        for (const engine::LogEntry& e : log_->Entries()) {
            std::smatch m;
            if (std::regex_match(e.text, m, line))
                out.push_back(m[1]);
        }
        return out;
    }

    bool Logged(const std::string& text) const {
        for (const engine::LogEntry& e : log_->Entries())
            if (e.text == text)
                return true;
        return false;
    }

    TempDir data_;
    std::shared_ptr<engine::MemorySink> log_ = std::make_shared<engine::MemorySink>();
};

// A restart begins again with the sequence's first scene while the level
// number and the balance carry on, so the second run plays the whole
// sequence as levels 5 to 12.
TEST_F(PoseAutoplayTest, PlaysEveryLevelInOrderAndARestartCarriesOnTheLevelNumberAndMoney) {
    const std::vector<std::string> sequence = FirstVersionScenes();
    const int total = static_cast<int>(sequence.size());
    ASSERT_GE(total, 2);
    const int firstPart = total / 2;

    RunSummary summary = Play(std::to_string(firstPart), 11);
    ASSERT_TRUE(summary.ok) << summary.error;
    std::vector<LevelLine> played = LevelLines();
    EXPECT_EQ(ScenesPlayed(), std::vector<std::string>(sequence.begin(), sequence.begin() + firstPart));
    EXPECT_TRUE(Logged(fmt::format("autoplay: {0} of {0} levels finished", firstPart)));

    // A new process on the same data folder, from the first scene again.
    summary = Play("", 12);
    ASSERT_TRUE(summary.ok) << summary.error;
    EXPECT_EQ(ScenesPlayed(), sequence) << "every level of the sequence, in order";
    EXPECT_TRUE(Logged(fmt::format("autoplay: {0} of {0} levels finished", total)));
    const std::vector<LevelLine> second = LevelLines();
    played.insert(played.end(), second.begin(), second.end());

    ASSERT_EQ(static_cast<int>(played.size()), firstPart + total);
    int money = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        const LevelLine& l = played[i];
        SCOPED_TRACE(::testing::Message() << "level " << l.level);
        EXPECT_EQ(l.level, static_cast<int>(i) + 1) << "the level number carries on";
        EXPECT_GE(l.attempts, 4) << "a level has at least one silhouette of four limbs";
        const int plain = PlainReward(l.attempts);
        EXPECT_TRUE(l.reward == plain || l.reward == 3 * plain) << "reward " << l.reward;
        EXPECT_GT(l.reward, 0);
        EXPECT_EQ(l.money, money + l.reward) << "the balance grows by the level's reward";
        money = l.money;
    }
}

}  // namespace
