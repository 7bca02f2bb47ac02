/*
 * Fans level events out to a list of analytics providers, in the order the constructor adds them.
 * Finish, fail and restart share the flag _wasSentTransition: the first of them to be sent sets
 * it, and while it is set the others return early. LevelStart neither reads nor changes it.
 */
#include "monetization/AnalyticsHandler.h"

#include "engine/core/Runtime.h"
#include "monetization/BrelmStudioProviderV4.h"
#include "monetization/ProgressionAnalyticsProvider.h"

namespace monetization {

LIMBER_REFLECT_CLASS(AnalyticsHandler, engine::Behaviour);

void AnalyticsHandler::Reflect(engine::reflect::Registrar<AnalyticsHandler>&) {}

AnalyticsHandler::AnalyticsHandler() {
    _providers.push_back(std::make_unique<BrelmStudioProviderV4>());
    _providers.push_back(std::make_unique<ProgressionAnalyticsProvider>());
}

template <typename F>
void AnalyticsHandler::ForEachProvider(const char* event, F&& call) {
    // A provider that throws is logged; the others still hear the event.
    for (const auto& provider : _providers) {
        if (provider)
            engine::GuardedCall(event, this, [&] { call(*provider); });
    }
}

void AnalyticsHandler::LevelStart(int index) {
    ForEachProvider("Analytics LevelStart", [index](IAnalytics& p) { p.LevelStart(index); });
}

void AnalyticsHandler::LevelFinish(int index) {
    if (_wasSentTransition)
        return;
    ForEachProvider("Analytics LevelFinish", [index](IAnalytics& p) { p.LevelFinish(index); });
    // Reached even when a provider threw, since ForEachProvider contains the exception; the event
    // then counts as sent and is not repeated.
    _wasSentTransition = true;
}

void AnalyticsHandler::LevelFail(int index) {
    // With the flag set by LevelFinish(3), a following LevelFail(3) stops here and no provider
    // hears it.
    if (_wasSentTransition)
        return;
    ForEachProvider("Analytics FailLevel", [index](IAnalytics& p) { p.FailLevel(index); });
    _wasSentTransition = true;
}

void AnalyticsHandler::Restart(int index) {
    if (_wasSentTransition)
        return;
    ForEachProvider("Analytics Restart", [index](IAnalytics& p) { p.Restart(index); });
    _wasSentTransition = true;
}

void AnalyticsHandler::CustomEvent(const std::string&) {}

}  // namespace monetization
