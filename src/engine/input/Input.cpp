/*
 * Collects raw pointer and key events as live state plus edge flags, and lets BeginFrame copy both
 * into the per-frame values that the queries read. Handlers touch only the live side, so a query
 * between two BeginFrame calls gives the same answer whatever arrives meanwhile. Key names are
 * folded to ASCII lower case both when stored and when looked up, so different spellings meet in
 * one map entry. The static Input calls forward to the InputState of the current engine context.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/core/EngineContext.h"

namespace engine {
namespace {

bool HasUpper(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

void InputState::OnPointerDown(float x, float y) {
    livePointerPosition_ = {x, y};
    // A second press without a release in between (a lost release event)
    // is not a new edge.
    if (livePointerHeld_)
        return;
    livePointerHeld_ = true;
    sawPointerDown_ = true;
}

void InputState::OnPointerMove(float x, float y) {
    livePointerPosition_ = {x, y};
}

void InputState::OnPointerUp(float x, float y) {
    livePointerPosition_ = {x, y};
    // The position above is taken even when no press is held; the edge is left to the overload,
    // which ignores a release without a press.
    OnPointerUp();
}

void InputState::OnPointerUp() {
    if (!livePointerHeld_)
        return;
    livePointerHeld_ = false;
    sawPointerUp_ = true;
}

void InputState::OnKeyDown(std::string_view name) {
    KeyRecord& key = keys_[Lowered(name)];
    // Auto-repeat delivers further presses while held: no new edge.
    if (key.liveHeld)
        return;
    key.liveHeld = true;
    key.sawDown = true;
}

void InputState::OnKeyUp(std::string_view name) {
    // Uses find rather than operator[], so releasing a key that was never pressed adds no record.
    auto it = keys_.find(Lowered(name));
    if (it == keys_.end() || !it->second.liveHeld)
        return;
    it->second.liveHeld = false;
    it->second.sawUp = true;
}

void InputState::BeginFrame() {
    frame_.pointerDown = sawPointerDown_;
    frame_.pointerUp = sawPointerUp_;
    // Held comes from the live state, not from the flags: after a press and release between two
    // frames, down and up are true while held is false.
    frame_.pointerHeld = livePointerHeld_;
    frame_.pointerPosition = livePointerPosition_;
    sawPointerDown_ = sawPointerUp_ = false;
    // Records stay in the map after a release, so keys without new events must pass through here
    // too, or last frame's edges would show again.
    for (auto& [name, key] : keys_) {
        key.down = key.sawDown;
        key.up = key.sawUp;
        key.held = key.liveHeld;
        key.sawDown = key.sawUp = false;
    }
}

void InputState::Reset() {
    *this = InputState{};
}

const InputState::KeyRecord* InputState::FindKey(std::string_view name) const {
    // The map's transparent comparator finds a string_view directly, so a name already in lower
    // case is looked up without building a string.
    auto it = HasUpper(name) ? keys_.find(Lowered(name)) : keys_.find(name);
    return it == keys_.end() ? nullptr : &it->second;
}

bool InputState::KeyDown(std::string_view name) const {
    const auto* key = FindKey(name);
    return key && key->down;
}

bool InputState::Key(std::string_view name) const {
    const auto* key = FindKey(name);
    return key && key->held;
}

bool InputState::KeyUp(std::string_view name) const {
    const auto* key = FindKey(name);
    return key && key->up;
}

bool InputState::AnyKey() const {
    if (frame_.pointerHeld)
        return true;
    return std::any_of(keys_.begin(), keys_.end(), [](const auto& entry) { return entry.second.held; });
}

bool InputState::AnyKeyDown() const {
    if (frame_.pointerDown)
        return true;
    return std::any_of(keys_.begin(), keys_.end(), [](const auto& entry) { return entry.second.down; });
}

InputState& Input::Current() {
    return EngineContext::Require().Get<InputState>();
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && Current().PointerDown();
}

bool Input::GetMouseButton(int button) {
    return button == 0 && Current().PointerHeld();
}

bool Input::GetMouseButtonUp(int button) {
    return button == 0 && Current().PointerUp();
}

Vec3 Input::MousePosition() {
    const Vec2 p = Current().PointerPosition();
    return {p.x, p.y, 0.f};
}

}  // namespace engine
