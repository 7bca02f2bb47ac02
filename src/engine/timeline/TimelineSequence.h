#pragma once
// A sequence: tracks laid out on one time line, each driving one entity
// that the player binds by the track's name or target path. A content data
// asset, usually under sequences/:
//
//   {"type": "TimelineSequence", "fields": {
//     "duration": 2.0,                                 // optional: else the last time any track names
//     "tracks": [
//       {"kind": "activation", "target": "Hand", "intervals": [{"start": 0, "end": 2}]},
//       {"kind": "transform", "name": "handPath", "target": "Hand",
//        "position": {"interpolation": "smooth", "keys": [{"time": 0, "value": [0, 0, 0]},
//                                                         {"time": 1, "value": [1, 0, 0]}]},
//        "rotation": {"keys": [...]},                  // Euler degrees, interpolated as angles
//        "scale": {"keys": [...]}},
//       {"kind": "color", "target": "Hand/Sprite", "color": {"keys": [{"time": 0, "value": [1, 1, 1, 0]}]}},
//       {"kind": "calls", "target": "", "calls": [{"time": 1.5, "component": "HintsUV", "method":
//       "Refresh"}]}]}}
//
// Tracks:
//   activation  the target is active inside any interval, start included,
//               end excluded (an interval that reaches the sequence's end
//               stays active while the player holds the end), inactive
//               elsewhere;
//   transform   keyed local position, rotation (Euler degrees, so a track
//               may turn past a full turn) and scale; a channel with no
//               keys is left alone; before the first key the first value
//               holds, after the last the last; on a user-interface element
//               the position's x and y are its anchored position, in canvas
//               units;
//   color       the tint of the target's sprite, else the colour of its
//               renderer's own material instance, else (user-interface
//               elements) its graphic's colour;
//   calls       registered methods of a component on the target (or the
//               entity's SetActive when no component is named), with one
//               argument as a button's calls take it.
// Interpolation between keys: "linear" (default), "step" (holds each key's
// value until the next) or "smooth" (eases in and out of every key).
//
// `target` is a path of child names below the player's entity ("" is the
// player's own entity); a binding on the player for the track's name (the
// target path when the track has no name) wins over the path.
//
// Loading checks what the player relies on: kinds, key times that never go
// back, intervals that end after they start, call targets that are
// registered components with the named method, and fields that belong to
// the track's kind. A fault names the file, the JSON path and what was
// expected.
#include <string>
#include <vector>

#include "engine/content/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/reflect/Reflect.h"

namespace engine::timeline {

enum class TrackKind : int { Activation, Transform, Color, Calls };
enum class Interpolation : int { Linear, Step, Smooth };

struct TimelineInterval {
    double start = 0;
    double end = 0;
    static void Reflect(reflect::Registrar<TimelineInterval>& r);
};

struct Vec3Key {
    double time = 0;
    Vec3 value{0.f};
    static void Reflect(reflect::Registrar<Vec3Key>& r);
};

struct ColorKey {
    double time = 0;
    Color value;
    static void Reflect(reflect::Registrar<ColorKey>& r);
};

struct Vec3Curve {
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Vec3Key> keys;
    bool Empty() const { return keys.empty(); }
    Vec3 Sample(double time) const;  // keys must not be empty
    static void Reflect(reflect::Registrar<Vec3Curve>& r);
};

struct ColorCurve {
    Interpolation interpolation = Interpolation::Linear;
    std::vector<ColorKey> keys;
    bool Empty() const { return keys.empty(); }
    Color Sample(double time) const;  // keys must not be empty
    static void Reflect(reflect::Registrar<ColorCurve>& r);
};

struct TimelineCall {
    double time = 0;
    std::string component;  // content name of a component type; empty: the entity itself
    std::string method;
    bool boolArgument = false;
    int intArgument = 0;
    float floatArgument = 0;
    std::string stringArgument;
    static void Reflect(reflect::Registrar<TimelineCall>& r);
};

struct TimelineTrack {
    std::string name;
    TrackKind kind = TrackKind::Activation;
    std::string target;
    std::vector<TimelineInterval> intervals;
    Vec3Curve position;
    Vec3Curve rotation;
    Vec3Curve scale;
    ColorCurve color;
    std::vector<TimelineCall> calls;

    // What bindings on the player match: the name, or the target path.
    const std::string& BindingName() const { return name.empty() ? target : name; }
    // The last time this track names (a key, an interval's end, a call).
    double End() const;
    static void Reflect(reflect::Registrar<TimelineTrack>& r);
};

class TimelineSequence : public content::DataAsset {
  public:
    std::vector<TimelineTrack> tracks;

    // The authored duration, or when none (0) the last time a track names.
    double Duration() const;
    void SetDuration(double seconds) { duration_ = seconds; }

    static void Reflect(reflect::Registrar<TimelineSequence>& r);

  private:
    double duration_ = 0;
};

}  // namespace engine::timeline

namespace engine::reflect {
template <>
struct EnumNames<timeline::TrackKind> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
template <>
struct EnumNames<timeline::Interpolation> {
    static const std::vector<std::pair<std::string, int>>* Get();
};
// A track reads as a registered struct and is then checked against its
// kind (see the file comment).
template <>
struct Codec<timeline::TimelineTrack> {
    static constexpr FieldKind kind = FieldKind::Struct;
    static bool Read(const JsonValue& j, timeline::TimelineTrack& v, LoadContext& ctx);
    static Json Write(const timeline::TimelineTrack& v, SaveContext& ctx);
};
}  // namespace engine::reflect
