/*
 * Turns taps, drags and single pointer events into a queue of frames, one of which is played to
 * the input on each EmitFrame call. An empty frame is a pause, so timing is simply the number of
 * entries queued. The held flag and the last position follow what has been emitted, not what is
 * queued, and Up and Cancel depend on that to release in the right place. The free functions find
 * buttons in the scene and turn buttons or world points into the screen positions that gestures
 * take.
 */
#include "autoplay/Gestures.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/utils/EntityUtils.h"

namespace autoplay {
namespace {

using engine::Vec2;

// The point at `fraction` (0 to 1) of the polyline's length.
Vec2 AlongPath(const std::vector<Vec2>& path, const std::vector<float>& lengths, float total,
               float fraction) {
    // `lengths` holds the running distance to each point. With lengths 0, 30, 40 and fraction 0.5,
    // `wanted` is 20, which falls two thirds along the first segment.
    const float wanted = total * std::clamp(fraction, 0.f, 1.f);
    for (size_t i = 1; i < path.size(); ++i) {
        // The last segment takes whatever is left, so rounding that puts `wanted` just past the
        // final length still yields a point on the path.
        if (wanted <= lengths[i] || i + 1 == path.size()) {
            const float span = lengths[i] - lengths[i - 1];
            // Two equal neighbouring points give a span of 0; the segment's end is used then,
            // which avoids dividing by zero.
            const float t = span > 0 ? (wanted - lengths[i - 1]) / span : 1.f;
            return path[i - 1] + (path[i] - path[i - 1]) * std::clamp(t, 0.f, 1.f);
        }
    }
    return path.back();
}

// The first active, interactable button on `entity` or below it.
engine::Button* ButtonAtOrBelow(const engine::Entity& entity) {
    std::vector<engine::Button*> buttons = entity.GetComponentsInChildren<engine::Button>();
    for (engine::Button* b : buttons) {
        if (b->IsInteractable())
            return b;
    }
    return nullptr;
}

}  // namespace

void Gestures::Tap(Vec2 point, int holdFrames) {
    if (holdFrames <= 0) {
        frames_.push_back({{Event::Kind::Down, point}, {Event::Kind::Up, point}});
        return;
    }
    frames_.push_back({{Event::Kind::Down, point}});
    // Empty frames keep the pointer down: a hold of 3 queues the press, two empty frames and the
    // release, which lands 3 frames after the press.
    for (int i = 1; i < holdFrames; ++i)
        frames_.emplace_back();
    frames_.push_back({{Event::Kind::Up, point}});
}

void Gestures::Drag(const std::vector<Vec2>& path, int frames) {
    if (path.empty())
        return;
    // At least one move is queued, and the division by `frames` below stays defined for 0 or
    // negative input.
    frames = std::max(frames, 1);
    std::vector<float> lengths(path.size(), 0.f);
    for (size_t i = 1; i < path.size(); ++i)
        lengths[i] = lengths[i - 1] + engine::math::Distance(path[i], path[i - 1]);
    const float total = lengths.back();
    frames_.push_back({{Event::Kind::Down, path.front()}});
    // Counting from 1 to `frames` makes the last fraction exactly 1. A drag over 20 frames takes
    // up 22 entries: the press, 20 moves and the release.
    for (int i = 1; i <= frames; ++i) {
        const Vec2 at =
            path.size() == 1 ? path.front() : AlongPath(path, lengths, total, static_cast<float>(i) / frames);
        frames_.push_back({{Event::Kind::Move, at}});
    }
    frames_.push_back({{Event::Kind::Up, path.back()}});
}

void Gestures::Down(Vec2 point) {
    frames_.push_back({{Event::Kind::Down, point}});
}

void Gestures::MoveTo(Vec2 point) {
    frames_.push_back({{Event::Kind::Move, point}});
}

void Gestures::Up() {
    // Where the pointer will be by then: the last position queued or emitted.
    Vec2 at = last_;
    // The last event in the queue wins; empty frames leave `at` as it was.
    for (const Frame& frame : frames_) {
        for (const Event& e : frame)
            at = e.at;
    }
    frames_.push_back({{Event::Kind::Up, at}});
}

void Gestures::Wait(int frames) {
    for (int i = 0; i < frames; ++i)
        frames_.emplace_back();
}

bool Gestures::TapButton(std::string_view nameOrLabel) {
    engine::Button* button = FindButton(nameOrLabel);
    return button && TapButton(*button);
}

bool Gestures::TapButton(const engine::Button& button) {
    const std::optional<Vec2> point = ScreenPointOf(button);
    // Hit testing uses the screen as it stands at this call, while the tap plays only after
    // everything already queued. Call it with an empty queue when the layout may change.
    if (!point || !IsHittable(button))
        return false;
    Tap(*point);
    return true;
}

void Gestures::Cancel() {
    // A press that is still queued is dropped here and needs no release, since `held_` is set only
    // once a press has been emitted. Clearing has to come first, or the release would be dropped
    // too.
    frames_.clear();
    if (held_)
        frames_.push_back({{Event::Kind::Up, last_}});
}

void Gestures::EmitFrame(engine::InputState& input) {
    if (frames_.empty())
        return;
    // The frame is moved out before the pop, which destroys the queue's own element.
    const Frame frame = std::move(frames_.front());
    frames_.pop_front();
    for (const Event& e : frame) {
        switch (e.kind) {
            case Event::Kind::Down:
                input.OnPointerDown(e.at.x, e.at.y);
                held_ = true;
                break;
            case Event::Kind::Move:
                input.OnPointerMove(e.at.x, e.at.y);
                break;
            case Event::Kind::Up:
                input.OnPointerUp(e.at.x, e.at.y);
                held_ = false;
                break;
        }
        // Updated for every kind of event, so that a later Up or Cancel releases where the pointer
        // really is.
        last_ = e.at;
    }
}

std::optional<Vec2> WorldToScreen(const engine::Vec3& world) {
    engine::Camera* camera = engine::Camera::Main();
    if (!camera)
        return std::nullopt;
    const engine::Vec3 screen = camera->WorldToScreenPoint(world);
    // Written as a negated test so that a NaN depth is turned away along with zero and negative
    // ones.
    if (!(screen.z > 0))
        return std::nullopt;
    return Vec2{screen.x, screen.y};
}

engine::Button* FindButton(std::string_view nameOrLabel) {
    for (engine::Transform* t : framework::EntityUtils::Find<engine::Transform>()) {
        if (t->GetEntity()->Name() == nameOrLabel) {
            // A matching name with no interactable button does not end the search; later entities
            // of that name, and then the labels, are still tried.
            if (engine::Button* b = ButtonAtOrBelow(*t->GetEntity()))
                return b;
        }
    }
    for (engine::Text* text : framework::EntityUtils::Find<engine::Text>()) {
        if (text->GetText() != nameOrLabel)
            continue;
        // A caption usually sits inside its button; a label may also carry one.
        if (auto* b = text->GetEntity()->GetComponentInParent<engine::Button>(); b && b->IsInteractable())
            return b;
        if (engine::Button* b = ButtonAtOrBelow(*text->GetEntity()))
            return b;
    }
    return nullptr;
}

engine::Button* FindButtonCalling(std::string_view method) {
    for (engine::Button* b : framework::EntityUtils::Find<engine::Button>()) {
        if (!b->IsInteractable())
            continue;
        for (const engine::PersistentCall& call : b->onClick.calls) {
            // A call whose target is null is passed over, even when its method name matches.
            if (call.method == method && call.target)
                return b;
        }
    }
    return nullptr;
}

std::optional<Vec2> ScreenPointOf(const engine::Button& button) {
    const auto* rect = button.GetComponent<engine::RectTransform>();
    if (!rect)
        return std::nullopt;
    return rect->ScreenRect().Center();
}

bool IsHittable(const engine::Button& button) {
    if (!button.IsInteractable())
        return false;
    const std::optional<Vec2> point = ScreenPointOf(button);
    if (!point)
        return false;
    const std::vector<engine::Graphic*> hits = engine::EventSystem::Current().RaycastAll(*point);
    if (hits.empty())
        return false;
    // Only the front hit counts. A different button nested inside this one and lying on its centre
    // becomes the owner, so the comparison fails.
    const auto* owner = hits.front()->GetEntity()->GetComponentInParent<engine::Button>();
    return owner == &button;
}

}  // namespace autoplay
