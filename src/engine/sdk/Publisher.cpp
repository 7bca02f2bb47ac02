/*
 * Simulates the publisher SDK from settings and a clock supplied by the run. BeginRun sets the
 * time origin, and Tick then drives everything delayed: initialisation, queued rewarded failures
 * and the end of the advert in showing_. Level and custom events are journaled first and then
 * passed to listeners at once. The advert modules record each show and either queue a failure or
 * hand over to StartShowing.
 */
#include "engine/sdk/Publisher.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/sdk/Mediation.h"

namespace engine::sdk {

namespace {

// The journal always has a "score" key: level 3 without a score gives {"level":3,"score":null}.
// Listeners get no such key in that case, see LevelEvent.
Json ScoreArgs(int level, std::optional<int> score) {
    Json args = {{"level", level}};
    args["score"] = score ? Json(*score) : Json(nullptr);
    return args;
}

const char* KindName(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded" : "interstitial";
}

}  // namespace

// Journal, settings and mediation are held by reference and must outlive this object. Settings are
// read at the time of use, not captured here.
Publisher::Publisher(Journal& journal, const Settings& settings, Mediation& mediation)
    : journal_(journal), settings_(settings), mediation_(mediation) {}

void Publisher::AddInitializedHandler(std::function<void()> handler) {
    onInitialized_.push_back(std::move(handler));
    journal_.Record("publisher", "AddInitializedHandler");
}

void Publisher::AddEventLoggedHandler(EventHandler handler) {
    onEventLogged_.push_back(std::move(handler));
    journal_.Record("publisher", "AddEventLoggedHandler");
}

void Publisher::AddUaEventLoggedHandler(EventHandler handler) {
    onUaEventLogged_.push_back(std::move(handler));
    journal_.Record("publisher", "AddUaEventLoggedHandler");
}

void Publisher::Emit(const PublisherEvent& event, bool userAcquisition) {
    // Copies: a listener may add listeners.
    const std::vector<EventHandler> all = onEventLogged_;
    for (const EventHandler& h : all) {
        if (h)
            GuardedCall("publisher event listener", nullptr, [&] { h(event); });
    }
    if (!userAcquisition)
        return;
    // Copied only after the first loop, so a user-acquisition listener added by a general listener
    // still hears this event. A general listener added there waits for the next one.
    const std::vector<EventHandler> ua = onUaEventLogged_;
    for (const EventHandler& h : ua) {
        if (h)
            GuardedCall("publisher user-acquisition listener", nullptr, [&] { h(event); });
    }
}

void Publisher::LogEvent(const std::string& name) {
    journal_.Record("publisher", "LogEvent", {{"name", name}});
    Emit(PublisherEvent{name, Json::object()}, false);
}

void Publisher::LevelEvent(const char* call, const char* eventName, int level, std::optional<int> score,
                           bool userAcquisition) {
    // Journaled before the listeners run, so calls they make appear after this line.
    journal_.Record("publisher", call, ScoreArgs(level, score));
    PublisherEvent event{eventName, {{"level", level}}};
    if (score)
        event.eventParams["score"] = *score;
    Emit(event, userAcquisition);
}

void Publisher::LevelStarted(int level, std::optional<int> score) {
    LevelEvent("LevelStarted", "level_start", level, score, false);
}
// The only level event that also goes to the user-acquisition listeners.
void Publisher::LevelCompleted(int level, std::optional<int> score) {
    LevelEvent("LevelCompleted", "level_complete", level, score, true);
}
void Publisher::LevelFailed(int level, std::optional<int> score) {
    LevelEvent("LevelFailed", "level_fail", level, score, false);
}
void Publisher::LevelRestarted(int level, std::optional<int> score) {
    LevelEvent("LevelRestarted", "level_restart", level, score, false);
}

// The record type only labels the log and journal lines; the same settings values are returned for
// any type.
std::optional<RemoteValues> Publisher::LoadRemoteData(std::string_view recordType) {
    if (!mediation_.IsInitialized()) {
        Log::Warning("Remote data for {} is not available before ad mediation is initialised", recordType);
        journal_.Record("publisher", "LoadRemoteData", {{"record", recordType}, {"returned", false}});
        return std::nullopt;
    }
    RemoteValues values(settings_.remote.begin(), settings_.remote.end());
    Json shown = Json::object();
    for (const auto& [key, value] : values)
        shown[key] = value;
    journal_.Record("publisher", "LoadRemoteData",
                    {{"record", recordType}, {"returned", true}, {"values", shown}});
    return values;
}

// --- adverts ---------------------------------------------------------------

void Publisher::RewardedModule::Load(bool requestLoadCallback) {
    loaded_ = true;
    owner_.journal_.Record("publisher", "Rewarded.Load", {{"requestLoadCallback", requestLoadCallback}});
}

// Needs both a Load call and the settings' availability. Showing does not clear loaded_, so one
// Load serves later shows too.
bool Publisher::RewardedModule::IsReady() const {
    return loaded_ && owner_.settings_.ads.available;
}

void Publisher::RewardedModule::Show(std::shared_ptr<ShowAdRequest> request, int level) {
    Json args = {{"level", level}};
    if (request) {
        args["request"] = {{"level", request->Level()}, {"placement", request->Placement()}};
    }
    owner_.journal_.Record("publisher", "Rewarded.Show", args);
    // Without a request there is nobody to notify: the call is journaled, but no advert starts.
    if (!request)
        return;
    // Readiness is tested before the outcome, so an unavailable advert with a "fail" outcome
    // reports code 1, not 2. Both failures wait for Tick, so the request never hears back inside
    // Show, and an advert already on screen stays.
    if (!IsReady()) {
        owner_.failPending_.push_back({std::move(request), ErrorNotReady});
        return;
    }
    if (owner_.settings_.ads.outcome == RewardOutcome::Fail) {
        owner_.failPending_.push_back({std::move(request), ErrorDisplayFailed});
        return;
    }
    owner_.StartShowing(AdKind::Rewarded, std::move(request), level, owner_.settings_.ads.seconds);
}

// Has no readiness check, and a null request still shows an advert, with an empty placement.
void Publisher::InterstitialModule::Show(std::shared_ptr<ShowAdRequest> request, int level) {
    Json args = {{"level", level}};
    if (request)
        args["request"] = {{"level", request->Level()}, {"placement", request->Placement()}};
    owner_.journal_.Record("publisher", "Interstitial.Show", args);
    owner_.StartShowing(AdKind::Interstitial, std::move(request), level,
                        owner_.settings_.ads.interstitialSeconds);
}

void Publisher::StartShowing(AdKind kind, std::shared_ptr<ShowAdRequest> request, int level, double seconds) {
    // The replaced advert leaves only this line; its request is dropped without a callback.
    if (showing_) {
        journal_.Record("publisher", "AdReplaced",
                        {{"kind", KindName(showing_->kind)}, {"placement", showing_->placement}});
    }
    ShowingAd ad;
    ad.kind = kind;
    // Read before the request is moved away below. The copy also serves the journal when the
    // advert ends.
    ad.placement = request ? request->Placement() : std::string();
    ad.level = level;
    // now_ is the time of the last Tick or BeginRun. With now_ at 20 and 5 seconds to run, the
    // advert ends at the first tick at or after 25.
    ad.endsAt = now_ + seconds;
    ad.request = std::move(request);
    showing_ = std::move(ad);
}

void Publisher::FinishShowing() {
    // Requires showing_ to be set, which Tick checks. The advert is moved out and the slot cleared
    // before the callback, so a reward handler can start another advert without it being journaled
    // as a replacement or wiped afterwards.
    ShowingAd ad = std::move(*showing_);
    showing_.reset();
    if (ad.kind == AdKind::Interstitial) {
        journal_.Record("publisher", "Interstitial.Closed", {{"placement", ad.placement}});
        return;
    }
    const RewardOutcome outcome = settings_.ads.outcome;
    journal_.Record("publisher", "Rewarded.Finished",
                    {{"placement", ad.placement}, {"outcome", ToString(outcome)}});
    // Any other outcome ends with just the journal line above.
    if (outcome == RewardOutcome::Reward && ad.request)
        ad.request->RaiseReceivedReward(settings_.account.rewardedAdUnitId, MediationReward{"reward", 1});
}

// --- the run ---------------------------------------------------------------

void Publisher::BeginRun(double now) {
    // With a start at 10 and a delay of 2, initialisation happens on the first tick at or after
    // 12. Setting now_ as well gives shows made before that tick a correct base time.
    runStart_ = now;
    now_ = now;
}

void Publisher::Initialize() {
    initialized_ = true;
    journal_.Record("publisher", "Initialized");
    // Comes before the handlers, so when the publisher brings mediation up, a handler can already
    // call LoadRemoteData and get values.
    if (settings_.publisher.initialisesMediation && !mediation_.IsInitialized())
        mediation_.InitializeFromPublisher();
    // Iterates over a copy because a handler may register more. Tick calls Initialize only once,
    // so handlers added from here on are stored but not called.
    const std::vector<std::function<void()>> handlers = onInitialized_;
    for (const auto& h : handlers) {
        if (h)
            GuardedCall("publisher initialisation handler", nullptr, h);
    }
}

void Publisher::Tick(double now) {
    now_ = now;
    if (!initialized_ && settings_.publisher.initDelay && now - runStart_ >= *settings_.publisher.initDelay)
        Initialize();

    if (!failPending_.empty()) {
        std::vector<PendingFailure> failing;
        // Swapped out first: a failure callback may call Show again, and a new failure then waits
        // for the next tick instead of growing the list being walked. Requests here are non-null
        // because Show returns early on null.
        failing.swap(failPending_);
        for (const PendingFailure& f : failing) {
            journal_.Record("publisher", "Rewarded.FailedToDisplay",
                            {{"placement", f.request->Placement()}, {"errorCode", f.errorCode}});
            f.request->RaiseFailedToDisplay(settings_.account.rewardedAdUnitId, f.errorCode);
        }
    }
    // Checked last, so a zero-second advert started by a callback above already closes in this
    // tick.
    if (showing_ && now >= showing_->endsAt)
        FinishShowing();
}

}  // namespace engine::sdk
