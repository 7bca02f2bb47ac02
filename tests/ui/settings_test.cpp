/*
 * Exercises the settings panel: its haptics switch, the ways to open and close it, the corner
 * entity shown during play and the privacy link. Build makes a fresh scene from an optional corner
 * and an address, then the tests call the handler directly, fire bus signals or feed pointer and
 * key input that takes effect on the next Step. The haptics choice lives in the preferences, so it
 * outlasts a single call. An account address has to be set through Begin before Build, because the
 * link's visibility is settled by the time Build returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/HapticHandler.h"
#include "ui/SettingsHandler.h"
#include "ui/UiTest.h"

namespace ui::testing {
namespace {

class SettingsTest : public UiTest {
  protected:
    SettingsHandler* settings = nullptr;
    // The corner is created even when the handler is not told of it, so that a test can see it
    // left alone.
    engine::Ref<engine::Entity> corner, panel, hapticOn, hapticOff, privacy;

    // The panel is a 400 x 400 card in the middle of the 1280 x 720 screen.
    void Build(bool withRoot = true, const std::string& url = "") {
        Level([&] {
            engine::Entity* canvas = engine::Entity::Create("Canvas");
            canvas->AddComponent<engine::Canvas>();
            panel = engine::Entity::Create("Panel", &canvas->GetTransform());
            panel->AddComponent<engine::RectTransform>()->sizeDelta = {400, 400};
            panel->AddComponent<engine::Image>();
            hapticOn = engine::Entity::Create("HapticOn", &panel->GetTransform());
            hapticOff = engine::Entity::Create("HapticOff", &panel->GetTransform());
            privacy = engine::Entity::Create("Privacy", &panel->GetTransform());
            // 100 high, 40 above the card's bottom edge.
            auto* link = privacy->AddComponent<engine::RectTransform>();
            link->anchorMin = link->anchorMax = {0.5f, 0.f};
            link->pivot = {0.5f, 0.f};
            link->anchoredPosition = {0, 40};
            link->sizeDelta = {300, 100};
            corner = engine::Entity::Create("Corner", &canvas->GetTransform());
            settings = canvas->AddComponent<SettingsHandler>();
            SetField(*settings, "_url", url);
            SetRef(*settings, "_view", panel.Get());
            SetRef(*settings, "_hapticOn", hapticOn.Get());
            SetRef(*settings, "_hapticOff", hapticOff.Get());
            SetRef(*settings, "_privacyButton", privacy.Get());
            if (withRoot)
                SetRef(*settings, "_root", corner.Get());
        });
    }
    // A running total over the journal, so callers compare two readings.
    size_t Haptics() { return Journal().Of("haptics", "LightImpact").size(); }
};

TEST_F(SettingsTest, TheHapticsSwitchStoresItsValueInvertedStepByStep) {
    Build();
    struct Row {
        const char* event;
        void (*call)(SettingsHandler&);
        int stored;  // -1: nothing stored
        bool isHaptic;
    };
    // The order matters: the first row makes no call and sees the untouched default, and the later
    // ones overwrite the stored value. OnEnableHaptic stores 1, which reads back as haptics off,
    // and OnDisableHaptic stores 0, which reads back as on.
    const Row rows[] = {
        {"fresh install", nullptr, -1, true},
        {"OnEnableHaptic", [](SettingsHandler& h) { h.OnEnableHaptic(); }, 1, false},
        {"OnDisableHaptic", [](SettingsHandler& h) { h.OnDisableHaptic(); }, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        if (r.call)
            r.call(*settings);
        EXPECT_EQ(prefs.HasKey("Haptic") ? prefs.GetInt("Haptic") : -1, r.stored);
        EXPECT_EQ(SettingsHandler::IsHaptic(), r.isHaptic);
        const size_t before = Haptics();
        HapticHandler::SmallHaptic();
        EXPECT_EQ(Haptics() - before, r.isHaptic ? 1u : 0u);
        EXPECT_EQ(hapticOn->ActiveSelf(), !r.isHaptic) << "shown while haptics are off";
        EXPECT_EQ(hapticOff->ActiveSelf(), r.isHaptic) << "shown while haptics are on";
    }
    prefs.SetInt("Haptic", 2);
    EXPECT_TRUE(SettingsHandler::IsHaptic()) << "only a stored 1 means off";
}

TEST_F(SettingsTest, ThePanelClosesOnAReleaseOutsideTheInterfaceOnly) {
    Build();
    EXPECT_FALSE(panel->ActiveSelf()) << "closed at scene start";
    settings->OpenView();
    EXPECT_TRUE(settings->IsOpen());

    prefs.SetInt("Haptic", 1);  // changed behind the panel's back
    // A centred 400 x 400 card covers 440 to 840 across and 160 to 560 in height, so this point
    // hits it and 40, 40 does not.
    Release(640, 360);          // on the card
    Step();
    EXPECT_TRUE(settings->IsOpen());
    EXPECT_TRUE(hapticOn->ActiveSelf()) << "the haptics elements were refreshed";

    Release(40, 40);  // beside it
    Step();
    EXPECT_FALSE(settings->IsOpen());
    EXPECT_FALSE(panel->ActiveSelf());

    // The first call opens the closed panel and the second closes it: OpenView is a toggle.
    settings->OpenView();
    settings->OpenView();
    EXPECT_FALSE(settings->IsOpen()) << "the corner button opens and closes";
}

TEST_F(SettingsTest, EscapeAndTheBackKeyCloseTheOpenPanel) {
    Build();
    for (const char* key : {"escape", "ac back"}) {
        SCOPED_TRACE(key);
        settings->OpenView();
        input.OnKeyDown(key);
        Step();
        // Let go again so the key is not still held when the next one is tried.
        input.OnKeyUp(key);
        EXPECT_FALSE(settings->IsOpen());
        EXPECT_FALSE(panel->ActiveSelf());
    }
    // Another key leaves it open.
    settings->OpenView();
    input.OnKeyDown("space");
    Step();
    EXPECT_TRUE(settings->IsOpen());
}

TEST_F(SettingsTest, TheCornerShowsOnlyDuringPlayAndIsOptional) {
    for (bool withRoot : {true, false}) {
        SCOPED_TRACE(withRoot ? "with a corner" : "without");
        Build(withRoot);
        // An entity starts active, so without a root the corner simply stays that way through both
        // signals.
        EXPECT_EQ(corner->ActiveSelf(), !withRoot) << "hidden at start when it is the corner";
        Bus().Fire(StartMenu::OnStartLevel{});
        EXPECT_TRUE(corner->ActiveSelf());
        Bus().Fire(FinishLevelHandler::FinishSignal{});
        EXPECT_EQ(corner->ActiveSelf(), !withRoot);
        settings->OpenView();
        EXPECT_TRUE(panel->ActiveSelf()) << "the rest works either way";
    }
}

TEST_F(SettingsTest, ThePrivacyPolicyOpensTheContentAddressOrTheAccountSettingAndHidesWithoutOne) {
    struct Case {
        const char* field;
        const char* account;
        const char* requested;  // empty: nothing handed on
        bool buttonShown;
    };
    // The content field wins over the account setting, which fills in when the field is empty. The
    // file address is refused although its button shows, and the button hides when both are empty.
    const Case cases[] = {
        {"https://example.org/privacy", "https://account.example/p", "https://example.org/privacy", true},
        {"", "https://account.example/p", "https://account.example/p", true},
        {"file:///etc/passwd", "", "", true},
        {"", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field '") + c.field + "', account '" + c.account + "'");
        engine::sdk::Settings s;
        s.account.privacyPolicyUrl = c.account;
        Begin(s);
        Build(true, c.field);
        EXPECT_EQ(privacy->ActiveSelf(), c.buttonShown);
        // The link's 100 plus its 40 margin make 140, and 400 - 140 = 260.
        EXPECT_EQ(panel->GetComponent<engine::RectTransform>()->sizeDelta.y, c.buttonShown ? 400.f : 260.f)
            << "the card gives back the link's room and margin, leaving no empty band";
        // The last address carries over from one case to the next, so an unchanged value is read
        // as nothing handed on. Neighbouring rows must therefore not expect the same address.
        const std::string before = engine::Application::LastRequestedURL();
        log->Clear();
        settings->OpenPrivacyPolicy();
        const std::string after = engine::Application::LastRequestedURL();
        EXPECT_EQ(after == before ? std::string() : after, c.requested);
        for (const auto& line : log->Entries())
            EXPECT_EQ(line.text.find("example"), std::string::npos) << "an address was logged: " << line.text;
    }
}

}  // namespace
}  // namespace ui::testing
