/*
 * Turns a JSON-lines script into a list of events ordered by frame and replays them into an
 * InputState. Load reads the file and hands its text to Parse, which passes each line that is
 * neither blank nor a comment through ReadEvent and stops at the first bad one. Feed then picks
 * out the events of one frame and calls the matching handlers. It must run after a successful
 * load, since until then there is nothing to deliver.
 */
#include "engine/input/ScriptedInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonError.h"
#include "engine/input/Input.h"
#include "engine/input/KeyNames.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr std::string_view kTypes = "\"down\", \"move\", \"up\", \"key_down\" or \"key_up\"";

// Narrows the view without copying, so the result points into the caller's text. Dropping '\r'
// lets files with Windows line ends read the same.
std::string_view Trimmed(std::string_view s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads one event; on failure returns what was expected.
std::optional<std::string> ReadEvent(const json& j, ScriptedEvent& event) {
    if (!j.is_object())
        return fmt::format("expected a JSON object, found {}", j.type_name());

    const auto frame = j.find("frame");
    if (frame == j.end())
        return std::string("expected \"frame\" (a whole number from 1)");
    // The JSON parser stores a non-negative whole number as unsigned, so that case is bounded to
    // what int64_t can hold. A negative number takes the signed branch and fails there, and 3.0 is
    // refused because it is stored as a floating-point value.
    const bool frameOk =
        frame->is_number_unsigned()
            ? frame->get<uint64_t>() >= 1 && frame->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)
            : frame->is_number_integer() && frame->get<int64_t>() >= 1;
    if (!frameOk)
        return fmt::format("expected \"frame\" to be a whole number from 1, found {}",
                           Excerpt(frame->dump()));
    event.frame = frame->get<int64_t>();

    const auto type = j.find("type");
    if (type == j.end() || !type->is_string())
        return fmt::format("expected \"type\": one of {}", kTypes);
    const auto& name = type->get_ref<const std::string&>();
    using Type = ScriptedEvent::Type;
    if (name == "down") {
        event.type = Type::PointerDown;
    } else if (name == "move") {
        event.type = Type::PointerMove;
    } else if (name == "up") {
        event.type = Type::PointerUp;
    } else if (name == "key_down") {
        event.type = Type::KeyDown;
    } else if (name == "key_up") {
        event.type = Type::KeyUp;
    } else {
        return fmt::format("expected \"type\" to be one of {}, found \"{}\"", kTypes, Excerpt(name));
    }

    if (event.type == Type::KeyDown || event.type == Type::KeyUp) {
        const auto key = j.find("key");
        if (key == j.end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
            return fmt::format("expected \"key\" (a key name such as \"space\") for \"{}\"", name);
        }
        if (!IsKnownKeyName(key->get_ref<const std::string&>()))
            return fmt::format(
                "expected \"key\" to name a key (such as \"space\", \"a\", \"left\"), found \"{}\"",
                Excerpt(key->get_ref<const std::string&>()));
        // Kept as spelled in the script; InputState folds the case when the event is fed, so
        // "Space" and "space" reach the same key.
        event.key = key->get<std::string>();
        return std::nullopt;
    }

    const auto x = j.find("x");
    const auto y = j.find("y");
    // Only an up with neither coordinate may go without a position. With just one of them it falls
    // through to the loop, which reports the other as missing.
    if (x == j.end() && y == j.end() && event.type == Type::PointerUp)
        return std::nullopt;
    for (const auto& [field, it] : {std::pair{"x", x}, std::pair{"y", y}}) {
        // Beyond the float range the coordinate cannot be held at all.
        if (it == j.end() || !it->is_number() || !(std::fabs(it->get<double>()) <= FLT_MAX)) {
            return fmt::format("expected \"{}\" (pixels, a number) for \"{}\"", field, name);
        }
    }
    event.position = Vec2{x->get<float>(), y->get<float>()};
    return std::nullopt;
}

}  // namespace

Status ScriptedInput::Load(const std::filesystem::path& path) {
    const Result<std::string> text = ReadFile(path);
    if (!text)
        return MakeError("{}: cannot open the input script: {}", path.string(), text.code().message());
    return Parse(*text, path.string());
}

Status ScriptedInput::Parse(std::string_view text, std::string_view sourceName) {
    // Filled apart from events_ and moved over only once the whole text has passed, which is how
    // an error midway leaves the held events as they were. A later successful parse replaces the
    // list rather than adding to it.
    std::vector<ScriptedEvent> events;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // The last line may lack a newline: substr then took everything left, and the empty view
        // set here ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so an error names the line's real
        // place in the source.
        ++lineNumber;

        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == '#')
            continue;

        json j;
        try {
            j = json::parse(line);
        } catch (const json::exception& e) {
            return MakeError("{}:{}: expected one JSON object per line ({})", sourceName, lineNumber,
                             JsonErrorText(e.what()));
        }
        ScriptedEvent event;
        // A value here is the error message; an empty optional means the event was read.
        if (auto error = ReadEvent(j, event))
            return MakeError("{}:{}: {}", sourceName, lineNumber, *error);
        events.push_back(std::move(event));
    }
    // Feed's binary search needs the frame order, and the sort must be stable so that a down and
    // an up on one frame keep their file order.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    return {};
}

// Keeps no cursor, so frames may be fed in any order, and feeding one twice delivers its events
// twice. With events on frames 3, 5, 5 and 9, frame 5 starts at the second entry and stops at the
// fourth; frame 4 also lands on the second entry but delivers nothing, as its frame differs.
void ScriptedInput::Feed(int64_t frameIndex, InputState& state) const {
    const auto first =
        std::lower_bound(events_.begin(), events_.end(), frameIndex,
                         [](const ScriptedEvent& e, int64_t frame) { return e.frame < frame; });
    using Type = ScriptedEvent::Type;
    for (auto it = first; it != events_.end() && it->frame == frameIndex; ++it) {
        switch (it->type) {
            case Type::PointerDown:
                // Dereferencing is allowed because ReadEvent refuses a down or move that lacks
                // either coordinate; only an up has to be checked.
                state.OnPointerDown(it->position->x, it->position->y);
                break;
            case Type::PointerMove:
                state.OnPointerMove(it->position->x, it->position->y);
                break;
            case Type::PointerUp:
                if (it->position) {
                    state.OnPointerUp(it->position->x, it->position->y);
                } else {
                    state.OnPointerUp();
                }
                break;
            case Type::KeyDown:
                state.OnKeyDown(it->key);
                break;
            case Type::KeyUp:
                state.OnKeyUp(it->key);
                break;
        }
    }
}

}  // namespace engine
