/*
 * Polls the publisher's current advert on every Update and mirrors it onto the panel and label.
 * Start runs the same pass, so the panel is already right before the first Update.
 */
#include "monetization/AdvertOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/sdk/Sdks.h"

namespace monetization {

LIMBER_REFLECT_CLASS(AdvertOverlay, void);

void AdvertOverlay::Reflect(engine::reflect::Registrar<AdvertOverlay>& r) {
    r.Field("_panel", &AdvertOverlay::_panel);
    r.Field("_label", &AdvertOverlay::_label);
}

void AdvertOverlay::Start() {
    Update();
}

void AdvertOverlay::Update() {
    const auto& showing = engine::sdk::Sdks::Current().publisher.Showing();
    if (_panel && _panel->ActiveSelf() != showing.has_value())
        _panel->SetActive(showing.has_value());
    if (!showing || !_label)
        return;
    const double left = showing->endsAt - engine::Clock::Current().MonotonicSeconds();
    // Rounding up means 4.2 s left shows as 5, and 0 appears only once endsAt is reached; max
    // keeps later negative values at 0.
    const int seconds = std::max(0, static_cast<int>(std::ceil(left)));
    const char* kind = showing->kind == engine::sdk::AdKind::Rewarded ? "Rewarded advert" : "Advert";
    _label->SetText(fmt::format("{}\n{} s", kind, seconds));
}

}  // namespace monetization
