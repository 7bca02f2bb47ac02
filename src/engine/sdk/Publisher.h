#pragma once
// Stand-in for the publisher SDK: its initialisation notification, remote
// data, level and custom analytics events with the notifications of what it
// logged, and its rewarded and interstitial advert modules.
//
// Timing follows the settings: the SDK reports its initialisation on the
// first frame at which `publisher.init_delay` seconds of the engine clock
// have passed since the run began (never, for "never"); a rewarded advert
// ends with its outcome after `ads.seconds`, an interstitial closes after
// `ads.interstitial_seconds`. Only one advert shows at a time: a new show
// replaces the one on screen, whose request then hears nothing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sdk/Journal.h"
#include "engine/sdk/Settings.h"
#include "engine/sdk/ShowAdRequest.h"

namespace engine::sdk {

class Mediation;

// One event as the publisher SDK reports it to its listeners.
struct PublisherEvent {
    std::string eventName;
    Json eventParams = Json::object();
};

using RemoteValues = std::map<std::string, std::string, std::less<>>;

enum class AdKind { Rewarded, Interstitial };

// The advert on screen, for the window's overlay.
struct ShowingAd {
    AdKind kind = AdKind::Rewarded;
    std::string placement;
    int level = 0;
    double endsAt = 0;  // engine-clock seconds
    std::shared_ptr<ShowAdRequest> request;
};

class Publisher {
  public:
    Publisher(Journal& journal, const Settings& settings, Mediation& mediation);

    // --- initialisation
    bool IsInitialized() const { return initialized_; }
    void AddInitializedHandler(std::function<void()> handler);

    // --- analytics
    using EventHandler = std::function<void(const PublisherEvent&)>;
    // Every event the SDK logs.
    void AddEventLoggedHandler(EventHandler handler);
    // Every user-acquisition event the SDK logs (a level completion).
    void AddUaEventLoggedHandler(EventHandler handler);
    void LogEvent(const std::string& name);
    void LevelStarted(int level, std::optional<int> score = std::nullopt);
    void LevelCompleted(int level, std::optional<int> score = std::nullopt);
    void LevelFailed(int level, std::optional<int> score = std::nullopt);
    void LevelRestarted(int level, std::optional<int> score = std::nullopt);

    // --- remote configuration
    // The remote values for a record of `recordType`, or none (with the SDK's
    // own warning) while the ad-mediation SDK is not initialised.
    std::optional<RemoteValues> LoadRemoteData(std::string_view recordType);

    // --- adverts
    class RewardedModule {
      public:
        explicit RewardedModule(Publisher& owner) : owner_(owner) {}
        void Load(bool requestLoadCallback = false);
        bool IsReady() const;
        void Show(std::shared_ptr<ShowAdRequest> request, int level);

      private:
        Publisher& owner_;
        bool loaded_ = false;
    };
    class InterstitialModule {
      public:
        explicit InterstitialModule(Publisher& owner) : owner_(owner) {}
        void Show(std::shared_ptr<ShowAdRequest> request, int level);

      private:
        Publisher& owner_;
    };
    RewardedModule& Rewarded() { return rewarded_; }
    InterstitialModule& Interstitial() { return interstitial_; }
    const std::optional<ShowingAd>& Showing() const { return showing_; }

    // Error code a request hears when no rewarded advert was ready to show.
    static constexpr int ErrorNotReady = 1;
    // Error code of the settings' "fail" outcome.
    static constexpr int ErrorDisplayFailed = 2;

    // --- driven by the run
    // Restarts the initialisation delay at `now` (engine-clock seconds).
    void BeginRun(double now);
    void Tick(double now);

  private:
    void Initialize();
    void Emit(const PublisherEvent& event, bool userAcquisition);
    void LevelEvent(const char* call, const char* eventName, int level, std::optional<int> score,
                    bool userAcquisition);
    void StartShowing(AdKind kind, std::shared_ptr<ShowAdRequest> request, int level, double seconds);
    void FinishShowing();

    Journal& journal_;
    const Settings& settings_;
    Mediation& mediation_;
    RewardedModule rewarded_{*this};
    InterstitialModule interstitial_{*this};

    bool initialized_ = false;
    double runStart_ = 0;
    double now_ = 0;
    std::vector<std::function<void()>> onInitialized_;
    std::vector<EventHandler> onEventLogged_;
    std::vector<EventHandler> onUaEventLogged_;
    std::optional<ShowingAd> showing_;
    // A rewarded show that could not start: its failure is reported at the
    // next tick, as the real SDK reports it asynchronously.
    struct PendingFailure {
        std::shared_ptr<ShowAdRequest> request;
        int errorCode = 0;
    };
    std::vector<PendingFailure> failPending_;
};

}  // namespace engine::sdk
