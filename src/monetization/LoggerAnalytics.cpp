/*
 * Turns each analytics event into one info line: the event name, an underscore, then the level
 * number or custom id. LevelStart(7) gives LevelStart_7 between the colour tags. No state is kept
 * between calls.
 */
#include "monetization/LoggerAnalytics.h"

#include "engine/core/Log.h"

namespace monetization {

void LoggerAnalytics::CustomEvent(const std::string& id) {
    engine::Log::Info("<color=red>Custom_" + id + "</color>");
}
void LoggerAnalytics::LevelStart(int index) {
    engine::Log::Info("<color=red>LevelStart_{}</color>", index);
}
void LoggerAnalytics::LevelFinish(int index) {
    engine::Log::Info("<color=red>LevelFinish_{}</color>", index);
}
void LoggerAnalytics::FailLevel(int level) {
    engine::Log::Info("<color=red>FailLevel_{}</color>", level);
}
void LoggerAnalytics::Restart(int level) {
    engine::Log::Info("<color=red>Restart_{}</color>", level);
}

}  // namespace monetization
