/*
 * Plays levels the way a player would: a state machine, stepped once per frame, starts a level,
 * hands the play to a planner, then presses buttons on the finish panel and waits for the next
 * scene. Steps queue gestures, and OnFrame emits them as input after the step, so phases wait for
 * queued gestures to end before they judge the screen. The scene load count tells one level from
 * the next, which lets a replay of the same scene count as a new load. Only wins raise the
 * finished count; reaching the asked number or a failure ends the stepping, and Finish turns the
 * outcome into the run summary.
 */
#include "autoplay/AutoplaySession.h"

#include <algorithm>
#include <charconv>

#include "bootstrap/SceneConfigData.h"
#include "bootstrap/SceneProgression.h"
#include "engine/app/Host.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/sdk/Sdks.h"
#include "engine/ui/Button.h"
#include "framework/utils/EntityUtils.h"
#include "monetization/AdsSystem.h"
#include "monetization/MoneySystem.h"
#include "ui/FinishLevelHandler.h"
#include "ui/StartMenu.h"

namespace autoplay {
namespace {

using framework::EntityUtils;

// The methods the template menus wire their buttons to: what a player's
// press on each of them does.
constexpr const char* kStartMethod = "OnClick";
// Collect is looked for first; Next is the fallback when no hittable button calls Collect.
constexpr const char* kCollectMethod = "OnCollect";
constexpr const char* kNextMethod = "OnPressNext";
constexpr const char* kExtraRewardMethod = "OnPressExtraReward";
constexpr const char* kAfterAdsMethod = "OnPressAfterAds";
// A hittable button calling this is how the session recognises a lost level.
constexpr const char* kReplayMethod = "OnPressReplay";

// The autoplay's generator must not share the game's stream, or a choice of
// the autoplay would shift every random number the game draws after it.
constexpr uint64_t kSeedSalt = 0x9E3779B97F4A7C15ull;

// Null when the search finds none, so callers must test the result.
template <typename T>
T* First() {
    const std::vector<T*> found = EntityUtils::Find<T>();
    return found.empty() ? nullptr : found.front();
}

// A button that exists but cannot be hit counts as absent, so callers simply look again on a later
// frame while a panel is still appearing.
engine::Button* HittableButtonCalling(const char* method) {
    engine::Button* b = FindButtonCalling(method);
    return b && IsHittable(*b) ? b : nullptr;
}

// A button whose click calls `method` on `target`.
engine::Button* ButtonCallingOn(const char* method, const engine::Object* target) {
    // Both the method and the target must match, since a method name alone could also match a
    // button wired to another object.
    for (engine::Button* b : EntityUtils::Find<engine::Button>()) {
        for (const engine::PersistentCall& call : b->onClick.calls) {
            if (call.method == method && call.target.Get() == target)
                return b;
        }
    }
    return nullptr;
}

// Reads the stored amount from the preferences, so it needs no money system object in the scene; 0
// when nothing is stored.
int PlayerMoney() {
    return engine::Prefs::Current().GetInt(monetization::MoneySystem::PlayerMoneyPrefsId, 0);
}

// Levels left in the active sequence from where progression stands; past
// its end the last scene plays again, which is one level more.
std::optional<int> LevelsLeftInSequence(const bootstrap::SceneProgression& progression) {
    const bootstrap::SceneConfigData* config = progression.Config();
    const std::vector<bootstrap::SceneReference>* sequence = config ? config->ActiveVersion() : nullptr;
    if (!sequence || sequence->empty())
        return std::nullopt;
    // With 10 scenes and progression at 7 this gives 3. At 10 or beyond the difference is 0 or
    // less and becomes 1; a negative position counts as 0 and gives 10.
    return std::max(1, static_cast<int>(sequence->size()) - std::max(0, progression.CurrentScene()));
}

// Used only in the failure message of BeginLevel. Planners named a and b give "registered: a, b".
std::string PlannerNames() {
    std::string names;
    for (const auto& [name, factory] : Planners())
        names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? "no planner is registered" : "registered: " + names;
}

// The initialiser does the registering during static initialisation; the bool exists only to make
// that happen. A level count that does not parse is returned as an error before any session is
// built.
[[maybe_unused]] const bool kRegistered = engine::app::RegisterHostDriver(
    AutoplaySession::DriverName, [](engine::app::Host& host) -> engine::app::HostDriverResult {
        engine::Result<std::optional<int>> levels =
            AutoplaySession::ParseLevels(host.Options().autoplayLevels);
        if (!levels)
            return engine::Error{levels.error()};
        return std::unique_ptr<engine::app::HostDriver>(
            std::make_unique<AutoplaySession>(*levels, host.Options().seed));
    });

}  // namespace

// The same seed gives the same generator. Planners draw from it too, through PlanFrame, so a
// planner that draws more or fewer numbers also changes the later choice about the extra reward.
AutoplaySession::AutoplaySession(std::optional<int> levels, uint64_t seed)
    : asked_(levels), random_(seed ^ kSeedSalt) {}

// Empty text gives no number, and the first level then sets the target from the sequence.
engine::Result<std::optional<int>> AutoplaySession::ParseLevels(const std::string& text) {
    if (text.empty())
        return std::optional<int>();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text: "5x" parses as 5 but stops at the x. A number too large
    // for int sets ec, and "0" fails the last test.
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1)
        return engine::MakeError("--autoplay expects a number of levels, 1 or more, got \"{}\"", text);
    return std::optional<int>(value);
}

// Gestures are emitted even once the session is done, and after the step, so that a gesture queued
// in this frame is known to the emitter at once.
void AutoplaySession::OnFrame(engine::app::DriverFrame& frame) {
    if (!done_)
        Step(frame);
    gestures_.EmitFrame(frame.input);
}

void AutoplaySession::Step(engine::app::DriverFrame& frame) {
    engine::SceneManager& scenes = frame.runtime.Scenes();
    engine::Scene* scene = scenes.ActiveScene();
    // The other two phases expect the load count to change and test it themselves.
    const bool inLevel = phase_ != Phase::WaitingForLevel && phase_ != Phase::MovingOn;
    if (inLevel && scenes.LoadCount() != loadCount_) {
        // Something other than the finish panel replaced the level.
        engine::Log::Warning("autoplay: the level \"{}\" was replaced before it was won; it does not count",
                             sceneName_);
        gestures_.Cancel();
        // loadCount_ keeps the old level's value, so the switch below can take up the replacing
        // scene in this same frame if no load is pending.
        phase_ = Phase::WaitingForLevel;
    }
    switch (phase_) {
        case Phase::WaitingForLevel:
            // BeginLevel records the count only when it accepts a scene. A scene it turns down is
            // therefore tried again each frame, while an accepted one is not begun twice.
            if (scene && !scenes.HasPendingLoad() && scenes.LoadCount() != loadCount_)
                BeginLevel(*scene, frame);
            return;
        case Phase::Settling:
            if (frame.frame - phaseFrame_ < SettleFrames || AdvertShowing())
                return;
            if (!TapToStart()) {
                Fail(
                    fmt::format("autoplay: nothing starts the level \"{}\": its start menu takes no tap "
                                "and no button is wired to start it",
                                sceneName_));
                return;
            }
            phase_ = Phase::Starting;
            phaseFrame_ = frame.frame;
            return;
        case Phase::Starting:
            // A menu that is gone counts as started, like one whose entity is switched off. Level
            // time runs from here, not from the tap.
            if (!menu_ || !menu_->GetEntity()->ActiveSelf()) {
                phase_ = Phase::Playing;
                phaseFrame_ = frame.frame;
                levelStart_ = frame.time;
                return;
            }
            // A tap the menu missed (it came while something covered it): again.
            if (menu_->IsWaiting() && !gestures_.Busy() && frame.frame - phaseFrame_ > 60) {
                // The result is ignored on purpose of the retry: if no tap can be made now, the
                // next try comes after another 60 frames instead of failing the run.
                TapToStart();
                phaseFrame_ = frame.frame;
            }
            return;
        case Phase::Playing: {
            if (!finish_ || !scene) {
                Fail(fmt::format("autoplay: the finish handler of the level \"{}\" is gone", sceneName_));
                return;
            }
            if (finish_->WasCalled()) {
                // The count is copied because the planner is released before the next level, and
                // its leftover gestures are cancelled because Finishing waits until none are busy.
                attempts_ = planner_->Attempts();
                gestures_.Cancel();
                phase_ = Phase::Finishing;
                phaseFrame_ = frame.frame;
                return;
            }
            PlanFrame plan{*scene, gestures_, random_, frame.frame, frame.time - levelStart_};
            planner_->OnFrame(plan);
            return;
        }
        case Phase::Finishing:
            if (!gestures_.Busy() && !AdvertShowing())
                OnPanels(frame);
            return;
        case Phase::Claiming:
            Claim();
            return;
        case Phase::MovingOn:
            if (scenes.LoadCount() == loadCount_ || scenes.HasPendingLoad())
                return;
            // Must run before BeginLevel, which overwrites the level number, attempts and won flag
            // that the result line is built from.
            LevelLoadedAfterFinish();
            if (!done_ && scene)
                BeginLevel(*scene, frame);
            return;
    }
}

// Nothing is stored until the scene has passed the checks and a planner is found, so an early
// return leaves the session as it was.
void AutoplaySession::BeginLevel(engine::Scene& scene, engine::app::DriverFrame& frame) {
    ui::StartMenu* menu = First<ui::StartMenu>();
    ui::FinishLevelHandler* finish = First<ui::FinishLevelHandler>();
    bootstrap::SceneProgression* progression = First<bootstrap::SceneProgression>();
    // The first scene, or a scene that is no level.
    if (!menu || !finish || !progression || !menu->IsWaiting())
        return;
    ChosenPlanner chosen = ChoosePlanner(scene);
    if (!chosen.planner) {
        Fail(
            fmt::format("autoplay: no planner can play the level \"{}\" ({})", scene.Name(), PlannerNames()));
        return;
    }
    // Fixed once, at the first level. Worked out again after a win, 3 levels left would become 2
    // while the finished count had risen to 1, and the run would end a level early.
    if (!asked_)
        asked_ = LevelsLeftInSequence(*progression).value_or(1);
    sceneName_ = scene.Name();
    loadCount_ = frame.runtime.Scenes().LoadCount();
    levelNumber_ = progression->TotalFinishedScenes();
    plannerName_ = chosen.name;
    planner_ = std::move(chosen.planner);
    menu_ = menu;
    finish_ = finish;
    attempts_ = 0;
    won_ = false;
    phase_ = Phase::Settling;
    phaseFrame_ = frame.frame;
    engine::Log::Info("playing level {} (\"{}\") with planner {}", levelNumber_, sceneName_, plannerName_);
}

// True means a tap was queued, not that the level has started; the Starting phase watches the menu
// for that.
bool AutoplaySession::TapToStart() {
    if (!menu_)
        return false;
    if (menu_->IsTap) {
        // Any release starts the level; the centre is where its prompt sits.
        gestures_.Tap({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
        return true;
    }
    engine::Button* button = ButtonCallingOn(kStartMethod, menu_.Get());
    return button && gestures_.TapButton(*button);
}

// Called each frame until a button can be hit. Replay is tested first, so a lost level never
// reaches the reward buttons.
void AutoplaySession::OnPanels(engine::app::DriverFrame& frame) {
    if (engine::Button* replay = HittableButtonCalling(kReplayMethod)) {
        engine::Log::Info("level {}: lost, {} attempts; playing it again", levelNumber_, attempts_);
        gestures_.TapButton(*replay);
        won_ = false;
        phase_ = Phase::MovingOn;
        return;
    }
    engine::Button* collect = HittableButtonCalling(kCollectMethod);
    if (!collect)
        collect = HittableButtonCalling(kNextMethod);
    if (!collect)
        return;  // the panel is not up yet
    // Read before any reward button is pressed, so that the later difference holds the whole
    // reward, with or without the advert.
    moneyBefore_ = PlayerMoney();
    engine::Button* extra = HittableButtonCalling(kExtraRewardMethod);
    monetization::AdsSystem* ads = First<monetization::AdsSystem>();
    // The random draw comes last, so a number is used up only when the extra reward can really be
    // taken.
    if (extra && ads && ads->IsAvailable() && random_.Value() < 0.5f) {
        gestures_.TapButton(*extra);
        phase_ = Phase::Claiming;
        phaseFrame_ = frame.frame;
        quietFrames_ = 0;
        return;
    }
    gestures_.TapButton(*collect);
    won_ = true;
    phase_ = Phase::MovingOn;
}

// The after-advert button wins over the other checks. An advert on screen sets the quiet count
// back to 0, so only an unbroken run of quiet frames leads to the plain reward.
void AutoplaySession::Claim() {
    if (gestures_.Busy())
        return;
    if (engine::Button* after = HittableButtonCalling(kAfterAdsMethod)) {
        gestures_.TapButton(*after);
        won_ = true;
        phase_ = Phase::MovingOn;
        return;
    }
    if (AdvertShowing()) {
        quietFrames_ = 0;
        return;
    }
    // No advert on screen for a while and no reward: it failed or was closed.
    if (++quietFrames_ >= ClaimPatienceFrames)
        Collect();
}

// Without a button that takes the tap the phase stays Claiming, and as the quiet count is already
// past its limit, Claim calls this again on the next quiet frame.
void AutoplaySession::Collect() {
    engine::Button* collect = HittableButtonCalling(kCollectMethod);
    if (!collect)
        collect = HittableButtonCalling(kNextMethod);
    if (collect && gestures_.TapButton(*collect)) {
        won_ = true;
        phase_ = Phase::MovingOn;
    }
}

// A lost level skips the count and the target check, so its replay is played as a fresh level. For
// a win, money going from 120 to 170 is logged as reward 50.
void AutoplaySession::LevelLoadedAfterFinish() {
    if (won_) {
        const int money = PlayerMoney();
        engine::Log::Info("level {}: won, {} attempts, reward {}, money {}", levelNumber_, attempts_,
                          money - moneyBefore_, money);
        ++finished_;
        if (asked_ && finished_ >= *asked_)
            done_ = true;
    }
    planner_.reset();
    menu_ = nullptr;
    finish_ = nullptr;
    phase_ = Phase::WaitingForLevel;
}

// The first message is kept for the summary; done_ stops further steps.
void AutoplaySession::Fail(std::string message) {
    engine::Log::Error(message);
    if (failure_.empty())
        failure_ = std::move(message);
    gestures_.Cancel();
    done_ = true;
}

bool AutoplaySession::AdvertShowing() {
    return engine::sdk::Sdks::Current().publisher.Showing().has_value();
}

// Describes what the current phase is waiting for. With one level finished out of 3 asked, the
// first case reads "level 2 of 3 to load".
std::string AutoplaySession::Waiting() const {
    switch (phase_) {
        case Phase::WaitingForLevel:
            return asked_ ? fmt::format("level {} of {} to load", finished_ + 1, *asked_)
                          : std::string("the first level to load");
        case Phase::Settling:
        case Phase::Starting:
            return fmt::format("the level \"{}\" to start", sceneName_);
        case Phase::Playing:
            return fmt::format("planner {} to finish the level \"{}\" (level {}, {} attempts so far)",
                               plannerName_, sceneName_, levelNumber_, planner_ ? planner_->Attempts() : 0);
        case Phase::Finishing:
        case Phase::Claiming:
            return fmt::format("the finish panel of the level \"{}\"", sceneName_);
        case Phase::MovingOn:
            return fmt::format("the scene after the level \"{}\" to load", sceneName_);
    }
    return {};
}

// A recorded failure takes precedence over the count, so one cause is reported. Without one, 2
// finished of 5 asked still fails the run.
void AutoplaySession::Finish(engine::app::RunSummary& summary) {
    int asked = asked_.value_or(0);
    if (!asked_) {
        // No level was reached: count what the sequence would have held.
        const bootstrap::SceneProgression* progression = First<bootstrap::SceneProgression>();
        asked = progression ? LevelsLeftInSequence(*progression).value_or(1) : 1;
    }
    engine::Log::Info("autoplay: {} of {} levels finished", finished_, asked);
    if (!failure_.empty())
        summary.Fail(failure_);
    else if (finished_ < asked)
        summary.Fail(fmt::format("autoplay finished {} of {} levels", finished_, asked));
}

}  // namespace autoplay
