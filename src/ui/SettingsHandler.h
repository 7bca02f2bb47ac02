#pragma once
// The settings corner of a level: a button that opens and closes a small
// panel with the haptics switch and the privacy-policy link. The corner
// shows only while the level is played; the open panel closes on a release
// of the pointer outside the user interface, and on Escape or the
// platform's back key.
//
// The haptics setting is the int "Haptic" of the preferences store, stored
// inverted: 1 means haptics off; any other value, and none, means on.
// Writing IsHaptic stores 1 for true, so reading it back after writing true
// gives false: OnEnableHaptic turns haptics off and OnDisableHaptic on, and
// `_hapticOn` is the element shown while haptics are off.
#include <string>

#include "engine/core/Entity.h"
#include "framework/di/InjectedMono.h"
#include "ui/FinishLevelHandler.h"
#include "ui/StartMenu.h"

namespace ui {

class SettingsHandler : public framework::InjectedMono {
  public:
    static const std::string HapticId;

    static bool IsHaptic();
    static void SetIsHaptic(bool value);

    void OnStart(StartMenu::OnStartLevel signal);
    void OnFinishLevel(FinishLevelHandler::FinishSignal signal);
    void LateUpdate() override;

    // Buttons.
    void OpenView();
    void CloseView();
    void UpdateView();
    void OnEnableHaptic();
    void OnDisableHaptic();
    void OpenPrivacyPolicy();

    bool IsOpen() const { return _isOpen; }

    static void Reflect(engine::reflect::Registrar<SettingsHandler>& r);

  protected:
    void OnSyncStart() override;

  private:
    // The content's address, else the build's account setting; may be empty.
    const std::string& PrivacyPolicyUrl() const;
    void HidePrivacyButton();

    std::string _url;
    engine::Ref<engine::Entity> _view;
    engine::Ref<engine::Entity> _root;
    engine::Ref<engine::Entity> _hapticOn;
    engine::Ref<engine::Entity> _hapticOff;
    // Hidden at start when there is no address to open.
    engine::Ref<engine::Entity> _privacyButton;
    bool _isOpen = false;
};

}  // namespace ui
