/*
 * Journals attribution calls and tracks whether a start has succeeded. Start sets started_ once it
 * is given a non-empty app token, and TrackEvent reports that flag as "accepted". The scene
 * component only announces its entity through the shared Sdks instance.
 */
#include "engine/sdk/Attribution.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/sdk/Sdks.h"

namespace engine::sdk {

void Attribution::Start(const AttributionConfig& config) {
    const bool accepted = !config.AppToken().empty();
    // Recorded before the token check, so a refused start leaves a line too, with "accepted"
    // false.
    journal_.Record("attribution", "Start",
                    {{"appToken", Redacted(config.AppToken())},
                     {"environment", ToString(config.Environment())},
                     {"allowSuppressLogLevel", config.AllowSuppressLogLevel()},
                     {"logLevel", ToString(config.LogLevel())},
                     {"sendInBackground", config.SendInBackground()},
                     {"accepted", accepted}});
    // Returning here leaves started_ as it was, so a refused call does not undo an earlier
    // successful start.
    if (!accepted) {
        Log::Warning("Attribution not started: the app token is empty");
        return;
    }
    started_ = true;
}

void Attribution::TrackEvent(const AttributionEvent& event) {
    journal_.Record("attribution", "TrackEvent", {{"eventToken", event.eventToken}, {"accepted", started_}});
}

void Attribution::OnComponentAdded(const std::string& entityName) {
    journal_.Record("attribution", "AddComponent", {{"entity", entityName}});
}

void AttributionComponent::Awake() {
    // A component without an entity is journaled under an empty name instead of dereferencing
    // null.
    Sdks::Current().attribution.OnComponentAdded(GetEntity() ? GetEntity()->Name() : std::string());
}

const char* ToString(AttributionEnvironment environment) {
    return environment == AttributionEnvironment::Production ? "production" : "sandbox";
}

const char* ToString(AttributionLogLevel level) {
    switch (level) {
        case AttributionLogLevel::Verbose:
            return "verbose";
        case AttributionLogLevel::Debug:
            return "debug";
        case AttributionLogLevel::Info:
            return "info";
        case AttributionLogLevel::Warn:
            return "warn";
        case AttributionLogLevel::Error:
            return "error";
        case AttributionLogLevel::Assert:
            return "assert";
        case AttributionLogLevel::Suppress:
            return "suppress";
    }
    // Fallback for a value outside the enumerators; it matches the default level of
    // AttributionConfig.
    return "info";
}

}  // namespace engine::sdk
