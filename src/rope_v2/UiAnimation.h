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
//
// Each diamond starts from a place of its own across `spreadWidth` (canvas
// units, along root's x, a little up or down): a shower, not a column. The
// places are spread evenly but out of order (SpreadOffset), so the shower
// does not sweep from one side to the other; the template's timeline moves
// a part of the diamond, not its root, so it flies from where it starts. 0
// starts every diamond at root.
#include <optional>
#include <string>

#include "engine/content/EntityTemplate.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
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
    float spreadWidth = 0.f;

    void PlayAnimation() override;
    float ReturnWaitingTime() override { return waitingTime * static_cast<float>(diamondsCount) + 1.5f; }

    // Where diamond `index` (from 0) of `count` starts, from root: within
    // half of `width` either side, and a fifth of that up or down.
    static engine::Vec2 SpreadOffset(int index, int count, float width);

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
