/*
 * The finish signal brings the number of attempts, Compute turns it into keys and a reward without
 * touching any state, and the signal's handler stores both and fills the labels. At start-up the
 * component hands itself to the finish panel's handler as its source of rewards. The key count is
 * valid only after the signal has arrived.
 */
#include "pose_v1/ScoreUV.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "ui/FinishLevelHandler.h"

namespace pose_v1 {

LIMBER_REFLECT_CLASS(ScoreUV, framework::InjectedMono);

void ScoreUV::Reflect(engine::reflect::Registrar<ScoreUV>& r) {
    r.Field("attempts", &ScoreUV::attempts);
    r.Field("scoreMultiplier", &ScoreUV::scoreMultiplier);
    r.Field("simpleScoreReward", &ScoreUV::simpleScoreReward);
    r.Field("scoreMultiplierAfterAdsShowing", &ScoreUV::scoreMultiplierAfterAdsShowing);
    r.Field("idealScoreAttempts", &ScoreUV::idealScoreAttempts);
    r.Field("mediumScoreAttempts", &ScoreUV::mediumScoreAttempts);
    r.Find("_moneySystem", &ScoreUV::_moneySystem);
}

void ScoreUV::OnSyncStart() {
    if (_signalBus)
        _signalBus->Sub(this, &ScoreUV::OnShowFinishScore);
    if (attempts)
        attempts->SetText("");
    if (_moneySystem) {
        _moneySystem->Initialize(this);
    } else {
        engine::Log::Warning(
            "ScoreUV on '{}' finds no FinishLevelHandler: the finish panel will not show "
            "this level's reward",
            GetEntity()->Name());
    }
}

ScoreUV::Score ScoreUV::Compute(int attempts, int idealScoreAttempts, int mediumScoreAttempts) {
    Score score;
    // The lowest tier's base, matching the single key that Score starts with, so that tier needs
    // no branch.
    int64_t base = 300;
    // The ideal bound is tested first and wins if the bounds overlap. By default 16 attempts give
    // 3 keys and 868, 17 give 2 keys and 566, and 33 give 1 key and 234.
    if (attempts <= idealScoreAttempts) {
        score.keys = 3;
        base = 900;
    } else if (attempts <= mediumScoreAttempts) {
        score.keys = 2;
        base = 600;
    }
    // Worked in 64 bits because doubling a large count could overflow an int. In the lowest tier
    // 200 attempts give 300 - 400 = -100, which the clamp raises to 0.
    const int64_t reward = base - 2 * static_cast<int64_t>(attempts);
    score.reward = static_cast<int>(std::clamp<int64_t>(reward, 0, std::numeric_limits<int>::max()));
    return score;
}

void ScoreUV::OnShowFinishScore(ChangeScoreAtFinish reference) {
    // Here `attempts` is the label, while in Compute it is the count.
    const int n = reference.Attempts;
    const Score score = Compute(n, idealScoreAttempts, mediumScoreAttempts);
    multiplyValue = score.keys;
    _reward = score.reward;
    if (simpleScoreReward)
        simpleScoreReward->SetText(std::to_string(_reward));
    if (attempts)
        attempts->SetText(std::to_string(n) + AttemptsSuffix);
    // Three times, whatever the tier: what an advert-paid reward would give.
    const std::string tripled = std::to_string(static_cast<int64_t>(_reward) * 3);
    // A reward of 868 shows as 2604; the product is 64-bit, so a large reward cannot overflow it.
    if (scoreMultiplier)
        scoreMultiplier->SetText(tripled);
    if (scoreMultiplierAfterAdsShowing)
        scoreMultiplierAfterAdsShowing->SetText(scoreMultiplier ? scoreMultiplier->GetText() : tripled);
}

}  // namespace pose_v1
