/*
 * Builds the run's settings by laying one source over another on a single Settings value. Each
 * Apply method reads its source, writes the fields that pass their checks and leaves the rest as
 * they were, so the order of calls in Load decides which source wins. Files go through
 * ReadJsonFile, which turns a missing or broken file into no value; fields are then checked one at
 * a time, with a Reporter noting whether a warning was given. Ads values from JSON and from the
 * command line meet in ApplyAdsField and share its checks.
 */
#include "engine/sdk/Settings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

namespace engine::sdk {

namespace {

using Json = nlohmann::json;

// Reports a bad field once, under the name of its source.
struct Reporter {
    std::string source;
    bool ok = true;
    void Bad(std::string_view field, std::string_view expected) {
        Log::Warning("{}: \"{}\" must be {}; the value was ignored", source, field, expected);
        ok = false;
    }
};

// No value means there is nothing to apply, and `ok` tells why: it stays as the caller set it when
// an optional file is missing and turns false in each case that logged a warning.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, bool required, bool& ok) {
    // With an error code `exists` returns false instead of throwing, so a path that can't be
    // examined is handled as a missing file.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (required) {
            Log::Warning("{}: file not found; SDK settings keep their defaults", file.string());
            ok = false;
        }
        return std::nullopt;
    }
    const Result<std::string> text = ReadFile(file);
    if (!text) {
        Log::Warning("{}: file could not be read; its settings were ignored", file.string());
        ok = false;
        return std::nullopt;
    }
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        Log::Warning("{}: not valid JSON; its settings were ignored", file.string());
        ok = false;
        return std::nullopt;
    }
    if (!j.is_object()) {
        Log::Warning("{}: expected a JSON object at the top; its settings were ignored", file.string());
        ok = false;
        return std::nullopt;
    }
    return j;
}

// Matches are exact, so "True" is refused, and `out` is written only on success.
bool ParseBool(std::string_view text, bool& out) {
    if (text == "true" || text == "1" || text == "yes") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0" || text == "no") {
        out = false;
        return true;
    }
    return false;
}

bool ParseSeconds(std::string_view text, double& out) {
    std::string s(text);
    // Without this an empty text would pass as 0: strtod converts nothing and `end` equals the end
    // of the string.
    if (s.empty())
        return false;
    char* end = nullptr;
    // strtod stops at the first character it can't use, so `end` must match the end of the text:
    // "2s" is refused. "inf" and "nan" do parse and are turned away by isfinite, "-1" by the sign
    // check.
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v < 0)
        return false;
    out = v;
    return true;
}

bool ParseOutcome(std::string_view text, RewardOutcome& out) {
    if (text == "reward") {
        out = RewardOutcome::Reward;
        return true;
    }
    if (text == "close") {
        out = RewardOutcome::Close;
        return true;
    }
    if (text == "fail") {
        out = RewardOutcome::Fail;
        return true;
    }
    return false;
}

constexpr const char* OutcomeExpected = "one of \"reward\", \"close\", \"fail\"";
constexpr const char* SecondsExpected = "a number of seconds, 0 or more";

// One ads key from either a JSON value or a command-line text.
void ApplyAdsField(AdSettings& ads, std::string_view key, const Json& value, Reporter& report,
                   const std::string& field) {
    if (key == "available") {
        bool b = false;
        if (value.is_boolean())
            ads.available = value.get<bool>();
        else if (value.is_string() && ParseBool(value.get<std::string>(), b))
            ads.available = b;
        else
            report.Bad(field, "true or false");
    } else if (key == "outcome") {
        RewardOutcome o{};
        if (value.is_string() && ParseOutcome(value.get<std::string>(), o))
            ads.outcome = o;
        else
            report.Bad(field, OutcomeExpected);
    } else if (key == "seconds" || key == "interstitial_seconds") {
        double s = 0;
        double& target = key == "seconds" ? ads.seconds : ads.interstitialSeconds;
        if (value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0)
            target = value.get<double>();
        else if (value.is_string() && ParseSeconds(value.get<std::string>(), s))
            target = s;
        else
            report.Bad(field, SecondsExpected);
    } else {
        Log::Warning("{}: unknown key \"{}\" (known: available, outcome, seconds, interstitial_seconds)",
                     report.source, field);
        report.ok = false;
    }
}

// Merges key by key: a key already in the map is overwritten, and one this object lacks keeps its
// earlier value.
void ApplyRemoteObject(std::map<std::string, std::string, std::less<>>& remote, const Json& j,
                       Reporter& report, const std::string& prefix) {
    for (const auto& [key, value] : j.items()) {
        if (value.is_string())
            remote[key] = value.get<std::string>();
        else
            report.Bad(prefix + key, "a text value");
    }
}

}  // namespace

bool Settings::ApplyFile(const std::filesystem::path& file, bool required) {
    bool ok = true;
    const std::optional<Json> j = ReadJsonFile(file, required, ok);
    if (!j)
        return ok;
    Reporter report{file.string()};

    if (auto it = j->find("account"); it != j->end()) {
        if (!it->is_object()) {
            report.Bad("account", "an object");
        } else {
            // Pairs each JSON name with the member it fills, so a new account text needs a member
            // and one row here.
            const std::pair<const char*, std::string*> fields[] = {
                {"mediation_sdk_key", &account.mediationSdkKey},
                {"interstitial_ad_unit_id", &account.interstitialAdUnitId},
                {"rewarded_ad_unit_id", &account.rewardedAdUnitId},
                {"banner_ad_unit_id", &account.bannerAdUnitId},
                {"attribution_app_token", &account.attributionAppToken},
                {"privacy_policy_url", &account.privacyPolicyUrl},
            };
            for (const auto& [name, target] : fields) {
                auto f = it->find(name);
                if (f == it->end())
                    continue;
                if (f->is_string())
                    *target = f->get<std::string>();
                else
                    report.Bad(std::string("account.") + name, "a text value");
            }
        }
    }

    if (auto it = j->find("publisher"); it != j->end()) {
        if (!it->is_object()) {
            report.Bad("publisher", "an object");
        } else {
            if (auto d = it->find("init_delay"); d != it->end()) {
                // "never" empties the optional, which also wipes a delay set by the default or an
                // earlier file; a number in a later file sets it again.
                if (d->is_string() && d->get<std::string>() == "never")
                    publisher.initDelay.reset();
                else if (d->is_number() && std::isfinite(d->get<double>()) && d->get<double>() >= 0)
                    publisher.initDelay = d->get<double>();
                else
                    report.Bad("publisher.init_delay", "a number of seconds, 0 or more, or \"never\"");
            }
            if (auto m = it->find("initialises_mediation"); m != it->end()) {
                if (m->is_boolean())
                    publisher.initialisesMediation = m->get<bool>();
                else
                    report.Bad("publisher.initialises_mediation", "true or false");
            }
        }
    }

    if (auto it = j->find("ads"); it != j->end()) {
        if (!it->is_object()) {
            report.Bad("ads", "an object");
        } else {
            for (const auto& [key, value] : it->items())
                ApplyAdsField(ads, key, value, report, "ads." + key);
        }
    }

    if (auto it = j->find("remote"); it != j->end()) {
        if (!it->is_object())
            report.Bad("remote", "an object of text values");
        else
            ApplyRemoteObject(remote, *it, report, "remote.");
    }
    // `ok` is still true here, since ReadJsonFile returns no value whenever it clears it; the
    // result rests on `report.ok`.
    return ok && report.ok;
}

bool Settings::ApplyRemoteFile(const std::filesystem::path& file) {
    bool ok = true;
    const std::optional<Json> j = ReadJsonFile(file, false, ok);
    if (!j)
        return ok;
    Reporter report{file.string()};
    ApplyRemoteObject(remote, *j, report, "");
    return report.ok;
}

bool Settings::ApplyRemoteArgs(const std::vector<std::string>& entries) {
    Reporter report{"--remote"};
    for (const std::string& entry : entries) {
        // Splitting at the first '=' leaves later ones in the value: "a=b=c" stores "b=c" under
        // "a". "a=" stores an empty text, while "=c" has no key and is refused.
        const size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0) {
            Log::Warning("--remote: \"{}\" must be KEY=VALUE; ignored", entry);
            report.ok = false;
            continue;
        }
        remote[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return report.ok;
}

bool Settings::ApplyAdsArg(std::string_view text) {
    Reporter report{"--ads"};
    size_t pos = 0;
    // `<=` together with the step to size + 1 ends the loop after the last item.
    // "outcome=close,seconds=1" has 23 characters: the comma at 13 moves `pos` to 14, then no
    // comma is found and `pos` becomes 24. Empty text gives one empty item, which is skipped.
    while (pos <= text.size()) {
        const size_t comma = text.find(',', pos);
        const std::string_view item =
            text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        pos = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            Log::Warning("--ads: \"{}\" must be KEY=VALUE", item);
            report.ok = false;
            continue;
        }
        const std::string key(item.substr(0, eq));
        // Wrapped as a JSON string, the text takes the string branches of ApplyAdsField, where it
        // is parsed to a flag, outcome or number.
        ApplyAdsField(ads, key, Json(std::string(item.substr(eq + 1))), report, key);
    }
    return report.ok;
}

// The Apply results are dropped: each problem is already logged and none of them stops the load.
// With "AppVersion" as "1" in the content settings, "2" in remote_config.json and `--remote
// AppVersion=3`, the map ends with "3".
Settings Settings::Load(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir,
                        const std::vector<std::string>& remoteArgs, std::string_view adsArg) {
    Settings s;
    if (!contentDir.empty())
        s.ApplyFile(contentDir / "settings.json", /*required=*/true);
    if (!dataDir.empty()) {
        s.ApplyFile(dataDir / "settings.json");
        s.ApplyRemoteFile(dataDir / "remote_config.json");
    }
    s.ApplyRemoteArgs(remoteArgs);
    s.ApplyAdsArg(adsArg);
    return s;
}

// Gives the same spellings ParseOutcome accepts, so the two must change together.
const char* ToString(RewardOutcome outcome) {
    switch (outcome) {
        case RewardOutcome::Reward:
            return "reward";
        case RewardOutcome::Close:
            return "close";
        case RewardOutcome::Fail:
            return "fail";
    }
    // Reached only by a value outside the enumerators; callers still get a valid text.
    return "reward";
}

}  // namespace engine::sdk
