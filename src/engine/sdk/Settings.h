#pragma once
// What the outside-SDK stand-ins do in this run, and the publisher's account
// values.
//
// Sources, later ones overriding earlier ones field by field:
//   1. the defaults below (account values empty);
//   2. `settings.json` of the content folder (shipped with the build);
//   3. `settings.json` of the data folder (a tester's or player's override);
//   4. `remote_config.json` of the data folder (remote values only);
//   5. the command line: `--remote KEY=VALUE` and `--ads KEY=VALUE,...`.
//
// settings.json:
//   {
//     "account":   {"mediation_sdk_key": "", "interstitial_ad_unit_id": "", "rewarded_ad_unit_id": "",
//                   "banner_ad_unit_id": "", "attribution_app_token": "", "privacy_policy_url": ""},
//     "publisher": {"init_delay": 0.5 | "never", "initialises_mediation": true},
//     "ads":       {"available": true, "outcome": "reward" | "close" | "fail",
//                   "seconds": 2, "interstitial_seconds": 2},
//     "remote":    {"AppVersion": "1"}
//   }
// `--ads` takes the keys of "ads". A bad value is a warning naming the file
// (or flag), the field and what was expected; the field keeps its earlier
// value and everything else still applies. Warnings never show an account
// value.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sdk {

struct AccountSettings {
    std::string mediationSdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string bannerAdUnitId;
    std::string attributionAppToken;
    std::string privacyPolicyUrl;
};

struct PublisherSettings {
    // Seconds on the engine clock from the start of the run until the
    // publisher SDK reports its initialisation; none: it never does.
    std::optional<double> initDelay = 0.5;
    // Whether the publisher's initialisation also brings up the ad-mediation
    // SDK (remote data and rewarded adverts need it).
    bool initialisesMediation = true;
};

enum class RewardOutcome { Reward, Close, Fail };

struct AdSettings {
    bool available = true;  // a rewarded advert is ready once loaded
    RewardOutcome outcome = RewardOutcome::Reward;
    double seconds = 2.0;  // how long a rewarded advert shows
    double interstitialSeconds = 2.0;
};

struct Settings {
    AccountSettings account;
    PublisherSettings publisher;
    AdSettings ads;
    std::map<std::string, std::string, std::less<>> remote;

    // Applies a settings.json. A missing file is fine unless `required`
    // (then a warning); unreadable or malformed JSON is a warning and
    // changes nothing. Returns false when a warning was given.
    bool ApplyFile(const std::filesystem::path& file, bool required = false);
    // Applies a remote_config.json: an object of text values.
    bool ApplyRemoteFile(const std::filesystem::path& file);
    // "KEY=VALUE" entries of --remote.
    bool ApplyRemoteArgs(const std::vector<std::string>& entries);
    // "KEY=VALUE,KEY=VALUE" of --ads.
    bool ApplyAdsArg(std::string_view text);

    // Every source in order (see the top of this file). Empty folders are
    // skipped.
    static Settings Load(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir,
                         const std::vector<std::string>& remoteArgs, std::string_view adsArg);
};

const char* ToString(RewardOutcome outcome);

}  // namespace engine::sdk
