#include "ui/SettingsHandler.h"

#include "engine/app/Application.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/sdk/Sdks.h"
#include "engine/ui/RectTransform.h"
#include "utils/UiHelper.h"

namespace ui {

LIMBER_REFLECT_CLASS(SettingsHandler, framework::InjectedMono);

const std::string SettingsHandler::HapticId = "Haptic";

void SettingsHandler::Reflect(engine::reflect::Registrar<SettingsHandler>& r) {
    r.Field("_url", &SettingsHandler::_url);
    r.Field("_view", &SettingsHandler::_view);
    r.Field("_root", &SettingsHandler::_root);
    r.Field("_hapticOn", &SettingsHandler::_hapticOn);
    r.Field("_hapticOff", &SettingsHandler::_hapticOff);
    r.Field("_privacyButton", &SettingsHandler::_privacyButton);
    r.Sub("OnStart", &SettingsHandler::OnStart);
    r.Sub("OnFinishLevel", &SettingsHandler::OnFinishLevel);
    r.Method("OpenView", &SettingsHandler::OpenView);
    r.Method("CloseView", &SettingsHandler::CloseView);
    r.Method("OnEnableHaptic", &SettingsHandler::OnEnableHaptic);
    r.Method("OnDisableHaptic", &SettingsHandler::OnDisableHaptic);
    r.Method("OpenPrivacyPolicy", &SettingsHandler::OpenPrivacyPolicy);
}

bool SettingsHandler::IsHaptic() {
    return engine::Prefs::Current().GetInt(HapticId, 0) != 1;
}

void SettingsHandler::SetIsHaptic(bool value) {
    engine::Prefs::Current().SetInt(HapticId, value ? 1 : 0);
}

void SettingsHandler::OnSyncStart() {
    CloseView();
    UpdateView();
    // A link that cannot open anything is not offered: a button that does
    // nothing visible reads as a broken game.
    if (_privacyButton && PrivacyPolicyUrl().empty())
        HidePrivacyButton();
    if (_root)
        _root->SetActive(false);
}

void SettingsHandler::HidePrivacyButton() {
    _privacyButton->SetActive(false);
    // The panel gives back the room the link took (its height and its margin
    // from the bottom), so no empty band is left under the last row. The
    // panel is the nearest rectangle above of a fixed height; a layout
    // without one is left as it is.
    auto* button = _privacyButton->GetComponent<engine::RectTransform>();
    if (!button || button->anchorMin.y != 0.f || button->anchorMax.y != 0.f)
        return;
    for (engine::Transform* t = _privacyButton->GetTransform().Parent(); t; t = t->Parent()) {
        auto* rect = t->GetEntity()->GetComponent<engine::RectTransform>();
        if (!rect)
            return;
        if (rect->anchorMin.y == rect->anchorMax.y) {
            rect->sizeDelta.y -= button->anchoredPosition.y + button->sizeDelta.y;
            return;
        }
    }
}

void SettingsHandler::OnStart(StartMenu::OnStartLevel) {
    if (_root)
        _root->SetActive(true);
}

void SettingsHandler::OnFinishLevel(FinishLevelHandler::FinishSignal) {
    if (_root)
        _root->SetActive(false);
}

void SettingsHandler::LateUpdate() {
    if (!_isOpen)
        return;
    // Escape, and the platform's back action, close the panel as a player
    // expects of any panel.
    if (engine::Input::GetKeyDown("escape") || engine::Input::GetKeyDown("ac back")) {
        CloseView();
        return;
    }
    if (!engine::Input::GetMouseButtonUp(0))
        return;
    if (!utils::UiHelper::IsOnUi())
        CloseView();
    UpdateView();
}

void SettingsHandler::OpenView() {
    if (_isOpen) {
        CloseView();
        return;
    }
    if (_view)
        _view->SetActive(true);
    _isOpen = true;
}

void SettingsHandler::CloseView() {
    if (_view)
        _view->SetActive(false);
    _isOpen = false;
}

void SettingsHandler::UpdateView() {
    const bool haptic = IsHaptic();
    if (_hapticOn)
        _hapticOn->SetActive(!haptic);
    if (_hapticOff)
        _hapticOff->SetActive(haptic);
}

void SettingsHandler::OnEnableHaptic() {
    SetIsHaptic(true);
    UpdateView();
}

void SettingsHandler::OnDisableHaptic() {
    SetIsHaptic(false);
    UpdateView();
}

const std::string& SettingsHandler::PrivacyPolicyUrl() const {
    return _url.empty() ? engine::sdk::Sdks::Current().settings.account.privacyPolicyUrl : _url;
}

void SettingsHandler::OpenPrivacyPolicy() {
    // The address is an account value: content may leave it empty for the
    // build's settings to give, and it never goes to the log.
    const std::string& url = PrivacyPolicyUrl();
    if (url.empty()) {
        engine::Log::Warning("No privacy policy address is set (settings: account.privacy_policy_url)");
        return;
    }
    // Only plain web and mail addresses are opened, by a program started
    // directly (never a shell); anything else is refused there.
    engine::Application::OpenURL(url);
}

}  // namespace ui
