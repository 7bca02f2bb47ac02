/*
 * Sends analytics events to the social SDK. The four level methods differ only in the name they
 * pass to LogLevelImp, which sends the pair of events; CustomEvent sends the credit-spend event
 * alone, with the id as its parameter.
 */
#include "monetization/BrelmStudioProviderV2.h"

#include "engine/sdk/Sdks.h"

namespace monetization {

namespace {
engine::sdk::Social& Social() {
    return engine::sdk::Sdks::Current().social;
}
}  // namespace

// The later methods do not check for initialisation; they rely on this.
BrelmStudioProviderV2::BrelmStudioProviderV2() {
    if (!Social().IsInitialized())
        Social().Init();
}

void BrelmStudioProviderV2::CustomEvent(const std::string& id) {
    Social().LogAppEvent(SpentCreditsEvent, 1.0, {{"param", id}});
}

void BrelmStudioProviderV2::LevelStart(int index) {
    LogLevelImp("level_start", index);
}
void BrelmStudioProviderV2::LevelFinish(int index) {
    LogLevelImp("level_finish", index);
}
void BrelmStudioProviderV2::FailLevel(int level) {
    LogLevelImp("level_fail", level);
}
void BrelmStudioProviderV2::Restart(int level) {
    LogLevelImp("level_restart", level);
}

void BrelmStudioProviderV2::LogLevelImp(const std::string& type, int level) {
    const engine::sdk::Json parameters = {{"level", level}};
    // The value here is fixed at 1.0: finishing level 7 sends 1.0, then level_finish with 7.0.
    Social().LogAppEvent(SpentCreditsEvent, 1.0, parameters);
    Social().LogAppEvent(type, static_cast<double>(level), parameters);
}

}  // namespace monetization
