#pragma once
// The win panel's reward animation: a shower of `diamondsCount` diamonds,
// one every `waitingTime` seconds, each a copy of `diamondTemplate` under
// `root` playing its own timeline, while the balance label counts up by 20
// a frame to the balance it showed at start + 1200 (the reward the finish
// flow credits without a rewards source).
//
// The count-up runs once per scene: its step counter is never reset, so a
// second PlayAnimation leaves the label alone. It re-reads the label every
// step; a label that does not hold a whole number ("1.2K", empty) ends the
// count-up with a warning rather than writing a wrong balance.
#include <optional>
#include <string>

#include "engine/content/EntityTemplate.h"
#include "engine/core/Entity.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Text.h"
#include "framework/di/InjectedMono.h"
#include "ui/IUiAnimation.h"

namespace rope_v2 {

class UiAnimation : public framework::InjectedMono, public ui::IUiAnimation {
  public:
    static constexpr int CountUpAmount = 1200;

    engine::Ref<engine::content::EntityTemplate> diamondTemplate;
    engine::Ref<engine::Entity> root;
    int diamondsCount = 0;
    float waitingTime = 0.f;
    engine::Ref<engine::Text> moneyText;

    void PlayAnimation() override;
    float ReturnWaitingTime() override { return waitingTime * static_cast<float>(diamondsCount) + 1.5f; }

    // The whole number a label shows, or none ("1.2K", "", "12abc").
    static std::optional<int> ParseWholeNumber(const std::string& text);

    static void Reflect(engine::reflect::Registrar<UiAnimation>& r);

  protected:
    void OnSyncStart() override;

  private:
    engine::Routine Wait();
    engine::Routine ChangeCurrentBalance();
    // False, with a warning, when the label holds no whole number.
    bool ReadLabel(int& value, const char* when);

    int _count = 20;
    int _counterTextInt = 0;
    int _iterations = 0;
    std::optional<int> _previous;
};

}  // namespace rope_v2
