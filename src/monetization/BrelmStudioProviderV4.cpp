/*
 * Forwards events to the publisher SDK and keeps the attempt count beside them. LevelStart raises
 * the count, LevelFinish resets it, and a fail or restart leaves it alone, so three starts without
 * a finish read 3.
 */
#include "monetization/BrelmStudioProviderV4.h"

#include <limits>

#include "engine/prefs/Prefs.h"
#include "engine/sdk/Sdks.h"

namespace monetization {

namespace {
engine::sdk::Publisher& Publisher() {
    return engine::sdk::Sdks::Current().publisher;
}
}  // namespace

int BrelmStudioProviderV4::Attempt() {
    return engine::Prefs::Current().GetInt(AttemptKey, 0);
}

void BrelmStudioProviderV4::SetAttempt(int value) {
    engine::Prefs::Current().SetInt(AttemptKey, value);
}

void BrelmStudioProviderV4::CustomEvent(const std::string& id) {
    Publisher().LogEvent(id);
}

void BrelmStudioProviderV4::LevelStart(int index) {
    const int attempt = Attempt();
    // At the largest int the count stays put, since adding one would overflow, which is undefined
    // for signed integers.
    SetAttempt(attempt == std::numeric_limits<int>::max() ? attempt : attempt + 1);
    Publisher().LevelStarted(index);
}

void BrelmStudioProviderV4::LevelFinish(int index) {
    Publisher().LevelCompleted(index);
    SetAttempt(0);
}

void BrelmStudioProviderV4::FailLevel(int level) {
    Publisher().LevelFailed(level);
}

void BrelmStudioProviderV4::Restart(int level) {
    Publisher().LevelRestarted(level);
}

}  // namespace monetization
