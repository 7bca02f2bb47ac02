/*
 * Fills and reveals one end-of-level panel, then handles its collect press. OnCollect goes
 * straight to ShowInterAndGoOn, or reaches it through the Wait routine when the scene has an
 * animation to play first. Both paths end by invoking `_onPress`, so whatever is wired to that
 * event continues the flow. A rewards handler in the scene affects only the log here.
 */
#include "ui/FinishView.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "bootstrap/SceneProgression.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "framework/utils/EntityUtils.h"
#include "monetization/AdsSystem.h"
#include "ui/IRewardsHandler.h"
#include "ui/IUiAnimation.h"

namespace ui {

LIMBER_REFLECT_CLASS(FinishView, bootstrap::ProgressionMono);

void FinishView::Reflect(engine::reflect::Registrar<FinishView>& r) {
    r.Field("_earn", &FinishView::_earn);
    r.Field("_earnText", &FinishView::_earnText);
    r.Field("_levelText", &FinishView::_levelText);
    r.Field("_view", &FinishView::_view);
    r.Field("_onPress", &FinishView::_onPress);
    r.Field("collectButton", &FinishView::collectButton);
    r.Find("_saveAndWriteUtility", &FinishView::_saveAndWriteUtility);
    r.In("_adsSystem", &FinishView::_adsSystem);
    r.Method("OnCollect", &FinishView::OnCollect);
}

namespace {
// "Name (Type)" of a scene object, empty for none; a component goes by its
// entity's name.
std::string TextForm(const engine::Object* object) {
    if (!object)
        return {};
    const auto* component = dynamic_cast<const engine::Component*>(object);
    const std::string& name =
        component && component->GetEntity() ? component->GetEntity()->Name() : object->Name();
    return fmt::format("{} ({})", name, engine::TypeNameOf(*object));
}

// Takes the first match in the search's own order, or null when there is none. The scene is
// searched at each call, so objects added after the start are found too.
template <typename I>
I* FirstInScene() {
    const std::vector<I*> found = framework::EntityUtils::Find<I>();
    return found.empty() ? nullptr : found.front();
}
}  // namespace

void FinishView::OnSyncStart() {
    _saveAndWrite.Reset(_saveAndWriteUtility);
    if (_view)
        _view->SetActive(false);
}

void FinishView::Show(bool /*showEarn*/, int amountEarn) {
    if (_view)
        _view->SetActive(true);
    if (_earnText)
        _earnText->SetText(fmt::format("{}", amountEarn));
    // The counter moves on only when the next scene loads: this is the
    // level just played.
    if (_levelText && _sceneProgression)
        _levelText->SetText(fmt::format("Level {}", _sceneProgression->TotalFinishedScenes()));
}

void FinishView::OnCollect() {
    IRewardsHandler* rewards = FirstInScene<IRewardsHandler>();
    IUiAnimation* animation = FirstInScene<IUiAnimation>();
    if (animation)
        animation->PlayAnimation();
    if (rewards) {
        engine::Log::Info("_saveAndWriteUtility " + TextForm(_saveAndWrite.Object()));
        // IRewardsHandler is not an engine Object, so this casts across to the object behind it; a
        // handler that is none gives null, which TextForm turns into an empty string.
        engine::Log::Info("rewards " + TextForm(dynamic_cast<const engine::Object*>(rewards)));
    }
    if (animation) {
        // Blocks a second press during the wait, which would start another Wait and so run
        // ShowInterAndGoOn twice.
        if (collectButton)
            collectButton->interactable = false;
        // The time is asked for after PlayAnimation, so an animation may settle its length as it
        // starts.
        StartRoutine(Wait(animation->ReturnWaitingTime()));
        return;
    }
    ShowInterAndGoOn();
}

engine::Routine FinishView::Wait(float time) {
    // OnCollect returns while this waits; the rest runs later from the routine.
    co_await engine::Seconds{time};
    ShowInterAndGoOn();
}

void FinishView::ShowInterAndGoOn() {
    engine::Log::Info("Showed Inter");
    if (_adsSystem) {
        _adsSystem->ShowInter(NextLevelPlacement);
    } else {
        engine::Log::Error("FinishView on '{}' has no AdsSystem: no interstitial shown", GetEntity()->Name());
    }
    // Follows as soon as ShowInter returns, with no wait here for the advert to close, and also
    // runs when there is no AdsSystem, so the player can still move on.
    _onPress.Invoke(this);
}

}  // namespace ui
