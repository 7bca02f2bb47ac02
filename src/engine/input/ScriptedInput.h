#pragma once
// Pointer and key events by frame for headless runs, read from a JSON-lines
// file, one event per line:
//   {"frame": 3, "type": "down", "x": 640, "y": 360}
//   {"frame": 5, "type": "move", "x": 700, "y": 360}
//   {"frame": 9, "type": "up"}                      (x, y optional)
//   {"frame": 12, "type": "key_down", "key": "space"}
//   {"frame": 13, "type": "key_up", "key": "space"}
// Frames count from 1, the first frame the host runs. Blank lines and lines
// whose first non-blank character is '#' are skipped. Events of one frame are
// delivered in file order; the lines need not be sorted by frame.
// Pointer positions are screen pixels from the bottom left, as `Input`
// reports them (a window's events are turned the same way), not from the top.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {

class InputState;

struct ScriptedEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

    int64_t frame = 1;
    Type type = Type::PointerDown;
    // Pointer events; an up without coordinates releases where the pointer is.
    std::optional<Vec2> position;
    // Key events.
    std::string key;
};

class ScriptedInput {
  public:
    // Reads a script. A failure ("<file>:<line>: <what was expected>")
    // leaves the events already held untouched.
    Status Load(const std::filesystem::path& path);
    // The same from text in memory; `sourceName` stands for the file in errors.
    Status Parse(std::string_view text, std::string_view sourceName);

    // Delivers the events of frame `frameIndex` to `state`. Call before the
    // state's BeginFrame for that frame, so the events show in it.
    void Feed(int64_t frameIndex, InputState& state) const;

    const std::vector<ScriptedEvent>& Events() const { return events_; }
    // The last frame that has an event; 0 for an empty script.
    int64_t LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

  private:
    std::vector<ScriptedEvent> events_;  // sorted by frame, file order within a frame
};

}  // namespace engine
