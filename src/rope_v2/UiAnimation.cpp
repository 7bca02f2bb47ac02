/*
 * Runs two independent routines, one spawning diamonds and one raising the number in the money
 * label. The label's text is itself the running balance: each step parses it, adds to it and
 * writes it back until it reaches the goal in _previous. That goal is set from the label at
 * start-up, or on a later play if the label held no whole number then.
 */
#include "rope_v2/UiAnimation.h"

#include <charconv>
#include <cmath>
#include <numeric>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/RectTransform.h"

namespace rope_v2 {

LIMBER_REFLECT_CLASS(UiAnimation, framework::InjectedMono);

void UiAnimation::Reflect(engine::reflect::Registrar<UiAnimation>& r) {
    r.Field("diamondTemplate", &UiAnimation::diamondTemplate);
    r.Field("root", &UiAnimation::root);
    r.Field("diamondsCount", &UiAnimation::diamondsCount);
    r.Field("waitingTime", &UiAnimation::waitingTime);
    r.Field("moneyText", &UiAnimation::moneyText);
    r.Field("spreadWidth", &UiAnimation::spreadWidth);
    r.Method("PlayAnimation", &UiAnimation::PlayAnimation);
    r.Button("Play animation", &UiAnimation::PlayAnimation);
}

engine::Vec2 UiAnimation::SpreadOffset(int index, int count, float width) {
    if (count <= 1 || !(width > 0))
        return {0.f, 0.f};
    // Slot k of the count places taken in the order of a stride coprime to
    // the count: every slot once, neighbours far apart in time.
    int stride = count / 2 + 1;
    // A stride sharing a factor with the count would return to used slots and leave others empty.
    // For count 10 it starts at 6, shares the factor 2 and moves on to 7, which gives slots 0, 7,
    // 4, 1, 8, 5, 2, 9, 6, 3.
    while (std::gcd(stride, count) != 1)
        ++stride;
    const int slot = (index * stride) % count;
    // Slot 0 maps to -0.5 and the last slot to 0.5; the early return for a count of 1 keeps the
    // divisor above zero.
    const float across = static_cast<float>(slot) / static_cast<float>(count - 1) - 0.5f;
    // Up and down by a fixed irregular step, so the row is not a line.
    const float up = std::fmod(static_cast<float>(index) * 0.618034f, 1.f) - 0.5f;
    return {across * width, up * 0.4f * width * 0.5f};
}

std::optional<int> UiAnimation::ParseWholeNumber(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a minus sign but not a plus, so a leading plus is stepped over first.
    if (*begin == '+')
        ++begin;
    int value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // Both tests are needed: a number too large for int sets the error, while trailing letters set
    // none and only leave the parse short of the end.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

bool UiAnimation::ReadLabel(int& value, const char* when) {
    if (!moneyText) {
        engine::Log::Warning("UiAnimation on '{}' has no moneyText: the balance does not count up ({})",
                             GetEntity()->Name(), when);
        return false;
    }
    const std::optional<int> read = ParseWholeNumber(moneyText->GetText());
    if (!read) {
        engine::Log::Warning(
            "UiAnimation on '{}': the money label '{}' is not a whole number; the count-up stops ({})",
            GetEntity()->Name(), moneyText->GetText(), when);
        return false;
    }
    value = *read;
    return true;
}

void UiAnimation::OnSyncStart() {
    // A label another component writes later in the same start-up is read
    // again when the animation plays.
    if (moneyText) {
        if (const std::optional<int> start = ParseWholeNumber(moneyText->GetText()))
            _previous = *start + CountUpAmount;
    }
}

void UiAnimation::PlayAnimation() {
    StartRoutine(Wait());
    StartRoutine(ChangeCurrentBalance());
}

engine::Routine UiAnimation::Wait() {
    for (int i = 0; i < diamondsCount; ++i) {
        // The first diamond has no delay, so the last of n starts about (n - 1) * waitingTime
        // seconds in.
        co_await engine::Seconds{i == 0 ? 0.f : waitingTime};
        if (!diamondTemplate) {
            engine::Log::Warning("UiAnimation on '{}' has no diamondTemplate: no diamonds fly",
                                 GetEntity()->Name());
            co_return;
        }
        engine::Entity* diamond = engine::content::ContentLibrary::Current().Instantiate(
            diamondTemplate.Get(), root ? &root->GetTransform() : nullptr);
        if (!diamond)
            co_return;  // the library has logged the content error
        // Added to the position the copy already has, so the template's own placement stays the
        // centre of the spread.
        if (auto* rect = diamond->GetComponent<engine::RectTransform>())
            rect->anchoredPosition += SpreadOffset(i, diamondsCount, spreadWidth);
        if (auto* player = diamond->GetComponent<engine::timeline::TimelinePlayer>())
            player->Play();
    }
}

engine::Routine UiAnimation::ChangeCurrentBalance() {
    if (!_previous) {
        int start = 0;
        if (!ReadLabel(start, "at its start"))
            co_return;
        _previous = start + CountUpAmount;
    }
    // From a label of 500 the goal is 1700, reached after 60 steps of 20. The later passes, up to
    // 1201 in total, still read the label but write only if it has dropped below the goal.
    while (_iterations <= CountUpAmount) {
        int a = 0;
        if (!ReadLabel(a, "during the count-up"))
            co_return;
        _counterTextInt = a;
        if (a < *_previous) {
            _counterTextInt = a + _count;
            moneyText->SetText(std::to_string(_counterTextInt));
        }
        ++_iterations;
        co_await engine::Seconds{0.00001f};
    }
}

}  // namespace rope_v2
