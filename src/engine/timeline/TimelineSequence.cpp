/*
 * Gives timeline sequences their saved form, their load checks and their sampling.
 * Codec<TimelineTrack>::Read fills a scratch track from the registered fields, then CheckTrack
 * tests it against its kind and reports the first fault with its JSON path. Sampling and End()
 * rely on the key order checked there and test nothing themselves. CheckTrack and Write take a
 * kind's fields from the same list, KindFields, so a field the check would refuse is not saved.
 */
#include "engine/timeline/TimelineSequence.h"

#include <fmt/format.h>
#include <algorithm>

#include "engine/reflect/TypeRegistry.h"

namespace engine::timeline {

LIMBER_REFLECT_STRUCT(TimelineInterval);
LIMBER_REFLECT_STRUCT(Vec3Key);
LIMBER_REFLECT_STRUCT(ColorKey);
LIMBER_REFLECT_STRUCT(Vec3Curve);
LIMBER_REFLECT_STRUCT(ColorCurve);
LIMBER_REFLECT_STRUCT(TimelineCall);
LIMBER_REFLECT_STRUCT(TimelineTrack);
LIMBER_REFLECT_CLASS(TimelineSequence, engine::content::DataAsset);

void TimelineInterval::Reflect(reflect::Registrar<TimelineInterval>& r) {
    r.Field("start", &TimelineInterval::start).Field("end", &TimelineInterval::end);
}

void Vec3Key::Reflect(reflect::Registrar<Vec3Key>& r) {
    r.Field("time", &Vec3Key::time).Field("value", &Vec3Key::value);
}

void ColorKey::Reflect(reflect::Registrar<ColorKey>& r) {
    r.Field("time", &ColorKey::time).Field("value", &ColorKey::value);
}

void Vec3Curve::Reflect(reflect::Registrar<Vec3Curve>& r) {
    r.Field("interpolation", &Vec3Curve::interpolation).Field("keys", &Vec3Curve::keys);
}

void ColorCurve::Reflect(reflect::Registrar<ColorCurve>& r) {
    r.Field("interpolation", &ColorCurve::interpolation).Field("keys", &ColorCurve::keys);
}

void TimelineCall::Reflect(reflect::Registrar<TimelineCall>& r) {
    r.Field("time", &TimelineCall::time)
        .Field("component", &TimelineCall::component)
        .Field("method", &TimelineCall::method)
        .Field("boolArgument", &TimelineCall::boolArgument)
        .Field("intArgument", &TimelineCall::intArgument)
        .Field("floatArgument", &TimelineCall::floatArgument)
        .Field("stringArgument", &TimelineCall::stringArgument);
}

void TimelineTrack::Reflect(reflect::Registrar<TimelineTrack>& r) {
    r.Field("name", &TimelineTrack::name)
        .Field("kind", &TimelineTrack::kind)
        .Field("target", &TimelineTrack::target)
        .Field("intervals", &TimelineTrack::intervals)
        .Field("position", &TimelineTrack::position)
        .Field("rotation", &TimelineTrack::rotation)
        .Field("scale", &TimelineTrack::scale)
        .Field("color", &TimelineTrack::color)
        .Field("calls", &TimelineTrack::calls);
}

// duration_ is private, but this static member may name it. Left at 0, it makes Duration() work
// the length out from the tracks.
void TimelineSequence::Reflect(reflect::Registrar<TimelineSequence>& r) {
    r.Field("duration", &TimelineSequence::duration_).Field("tracks", &TimelineSequence::tracks);
}

namespace {

// Where two keys meet, the fraction between them as the interpolation bends it.
double Fraction(Interpolation interpolation, double from, double to, double time) {
    // Keeps the division below from a zero or negative span, which counts as finished. With
    // ordered keys SampleKeys picks a pair where a.time <= time < b.time, so the span it passes is
    // positive.
    if (to <= from)
        return 1.0;
    const double f = std::clamp((time - from) / (to - from), 0.0, 1.0);
    switch (interpolation) {
        // A fraction of 0 keeps the earlier key's value for the whole span. The later value takes
        // over exactly at its own time, when SampleKeys moves on to the next pair.
        case Interpolation::Step:
            return 0.0;
        // The slope is 0 at both keys and the middle stays put: f = 0.25 gives 0.0625 * 2.5 =
        // 0.15625, and f = 0.5 gives 0.5.
        case Interpolation::Smooth:
            return f * f * (3.0 - 2.0 * f);
        case Interpolation::Linear:
            break;
    }
    return f;
}

// Finds by binary search the first key strictly later than time and blends it with the key before
// it, so keys must be in time order. Keys may share a time, which makes a jump: with keys at 0, 1,
// 1, 2 and time 1, the pair is the second key at 1 and the key at 2, and the first key at 1 only
// ends the span before it.
template <typename Key, typename Lerp>
auto SampleKeys(const std::vector<Key>& keys, Interpolation interpolation, double time, Lerp lerp) {
    const auto after =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Key& k) { return t < k.time; });
    // No key is at or before this time, so the first value holds. An empty list would also land
    // here, and front() has no element then; callers must test Empty() first.
    if (after == keys.begin())
        return keys.front().value;
    // At or past the last key, which also covers a single key once its time is reached.
    if (after == keys.end())
        return keys.back().value;
    const Key& a = *(after - 1);
    const Key& b = *after;
    const double f = Fraction(interpolation, a.time, b.time, time);
    return lerp(a.value, b.value, static_cast<float>(f));
}

// Reads the last key alone, which is the latest only because keys are in time order. The 0 for an
// empty channel cannot win the max in End(), since loaded times are not negative.
template <typename Key>
double LastKey(const std::vector<Key>& keys) {
    return keys.empty() ? 0.0 : keys.back().time;
}

}  // namespace

// Each component is blended on its own, with no notion of angles: a rotation from 350 to 10
// degrees passes through 180 halfway instead of taking the short way over 0.
Vec3 Vec3Curve::Sample(double time) const {
    return SampleKeys(keys, interpolation, time,
                      [](const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; });
}

Color ColorCurve::Sample(double time) const {
    return SampleKeys(keys, interpolation, time, [](const Color& a, const Color& b, float f) {
        return Color(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f,
                     a.a + (b.a - a.a) * f);
    });
}

// Looks at the data of every kind without asking which one the track has; fields of other kinds
// are empty after a load and add nothing. Intervals and calls are scanned in full because, unlike
// keys, the load check lets them stand in any order.
double TimelineTrack::End() const {
    double end =
        std::max({LastKey(position.keys), LastKey(rotation.keys), LastKey(scale.keys), LastKey(color.keys)});
    for (const TimelineInterval& i : intervals)
        end = std::max(end, i.end);
    for (const TimelineCall& c : calls)
        end = std::max(end, c.time);
    return end;
}

// A positive authored duration wins even when tracks run past it; 0 or less falls through to the
// tracks. With a last key at 1 and a call at 1.5 the result is 1.5, and with no tracks it is 0.
// Nothing is cached, so edits to the tracks show in the next call.
double TimelineSequence::Duration() const {
    if (duration_ > 0)
        return duration_;
    double end = 0;
    for (const TimelineTrack& t : tracks)
        end = std::max(end, t.End());
    return end;
}

}  // namespace engine::timeline

namespace engine::reflect {

namespace {

using timeline::TimelineTrack;
using timeline::TrackKind;

// Used for error text only; the spellings should stay equal to those in EnumNames<TrackKind>,
// which is what the author of the file types.
const char* KindName(TrackKind kind) {
    switch (kind) {
        case TrackKind::Activation:
            return "activation";
        case TrackKind::Transform:
            return "transform";
        case TrackKind::Color:
            return "color";
        case TrackKind::Calls:
            return "calls";
    }
    return "?";
}

// The fields a track of `kind` may carry beside name, kind and target.
std::vector<std::string> KindFields(TrackKind kind) {
    // The strings must equal the names registered in TimelineTrack::Reflect. A field registered
    // there but not listed here is refused by CheckTrack and dropped by Write.
    switch (kind) {
        case TrackKind::Activation:
            return {"intervals"};
        case TrackKind::Transform:
            return {"position", "rotation", "scale"};
        case TrackKind::Color:
            return {"color"};
        case TrackKind::Calls:
            return {"calls"};
    }
    return {};
}

// The segments must still be on the context's path when the error is raised, and are popped
// afterwards so that the context is left as it was found. An empty path blames the track itself.
// The result is false in each case, so a check can return the call directly.
bool Fail(LoadContext& ctx, std::initializer_list<std::string> path, const std::string& expected) {
    for (const std::string& segment : path)
        ctx.PushPath(segment);
    ctx.Fail(expected);
    for (size_t i = 0; i < path.size(); ++i)
        ctx.PopPath();
    return false;
}

std::string Index(size_t i) {
    return "[" + std::to_string(i) + "]";
}

// Starting previous at 0 lets one comparison also refuse a negative first key, hence the separate
// message for i == 0. Equal times pass: 0, 1, 1, 2 is accepted, while 0, 1, 0.5 fails at [2].
template <typename Curve>
bool CheckKeys(const Curve& curve, const std::string& channel, LoadContext& ctx) {
    double previous = 0;
    for (size_t i = 0; i < curve.keys.size(); ++i) {
        const double t = curve.keys[i].time;
        if (t < previous) {
            return Fail(ctx, {channel, "keys", Index(i), "time"},
                        i == 0 ? std::string("a time of 0 or more")
                               : fmt::format("a time not before the previous key's ({})", previous));
        }
        previous = t;
    }
    return true;
}

bool CheckCall(const timeline::TimelineCall& call, size_t i, LoadContext& ctx) {
    if (call.time < 0)
        return Fail(ctx, {"calls", Index(i), "time"}, "a time of 0 or more");
    // Without a component the call goes to the entity, which has no registry entry to look in
    // here, so its one method is compared by name.
    if (call.component.empty()) {
        if (call.method != "SetActive")
            return Fail(ctx, {"calls", Index(i), "method"},
                        "\"SetActive\" (the one call of an entity; name a component for others)");
        return true;
    }
    // Component types must be registered before a sequence that names them is loaded, or the
    // lookup fails and the track is refused.
    const TypeRegistry& registry = TypeRegistry::Instance();
    const ClassInfo* info = registry.Find(call.component);
    if (!info || !info->isComponent)
        return Fail(ctx, {"calls", Index(i), "component"}, "the content name of a registered component type");
    const MethodInfo* method = nullptr;
    // The lambda cannot end the walk, so the null test keeps the first match. A match at any level
    // is enough; only its existence matters here.
    info->ForEachLevel([&](const ClassInfo& level) {
        if (!method)
            method = level.FindMethod(call.method);
    });
    if (!method)
        return Fail(ctx, {"calls", Index(i), "method"},
                    "a method " + call.component + " registers for wiring");
    return true;
}

// Needs the raw JSON beside the filled track, because the struct cannot tell a missing field from
// one that holds its default.
bool CheckTrack(const TimelineTrack& track, const JsonValue& j, LoadContext& ctx) {
    // A missing kind would otherwise pass as Activation, the member's default.
    if (!j.contains("kind"))
        return Fail(ctx, {"kind"}, "a track kind (\"activation\", \"transform\", \"color\" or \"calls\")");
    const std::vector<std::string> own = KindFields(track.kind);
    // All kinds share one struct, so "calls" is a registered field even on a color track; this
    // loop is what refuses it there.
    for (const auto& [key, value] : j.members()) {
        if (key == "name" || key == "kind" || key == "target")
            continue;
        if (std::find(own.begin(), own.end(), key) == own.end()) {
            std::string fields = "name, kind, target";
            for (const std::string& f : own)
                fields += ", " + f;
            const char* article = track.kind == TrackKind::Activation ? "an" : "a";
            return Fail(ctx, {std::string(key)},
                        fmt::format("a field of {} {} track ({})", article, KindName(track.kind), fields));
        }
    }
    switch (track.kind) {
        case TrackKind::Activation:
            for (size_t i = 0; i < track.intervals.size(); ++i) {
                const timeline::TimelineInterval& in = track.intervals[i];
                // With the next test this also keeps the end from being negative. An end equal to
                // the start passes, as do overlapping intervals and an empty list.
                if (in.start < 0)
                    return Fail(ctx, {"intervals", Index(i), "start"}, "a start of 0 or more");
                if (in.end < in.start)
                    return Fail(ctx, {"intervals", Index(i), "end"},
                                fmt::format("an end not before the start ({})", in.start));
            }
            return true;
        case TrackKind::Transform:
            // One keyed channel is enough. The others may stay empty, and CheckKeys accepts them.
            if (track.position.Empty() && track.rotation.Empty() && track.scale.Empty())
                return Fail(ctx, {}, "a transform track with keys in position, rotation or scale");
            return CheckKeys(track.position, "position", ctx) && CheckKeys(track.rotation, "rotation", ctx) &&
                   CheckKeys(track.scale, "scale", ctx);
        case TrackKind::Color:
            // This kind has a single channel, and ColorCurve::Sample must not be given an empty
            // one.
            if (track.color.Empty())
                return Fail(ctx, {"color", "keys"}, "at least one colour key");
            return CheckKeys(track.color, "color", ctx);
        case TrackKind::Calls:
            for (size_t i = 0; i < track.calls.size(); ++i) {
                if (!CheckCall(track.calls[i], i, ctx))
                    return false;
            }
            return true;
    }
    return true;
}

}  // namespace

// The numbers are the positions of TrackKind's enumerators, so a new kind belongs at the end or
// these must be renumbered. The list is static because callers get a pointer to it.
const std::vector<std::pair<std::string, int>>* EnumNames<timeline::TrackKind>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {
        {"activation", 0}, {"transform", 1}, {"color", 2}, {"calls", 3}};
    return &names;
}

const std::vector<std::pair<std::string, int>>* EnumNames<timeline::Interpolation>::Get() {
    static const std::vector<std::pair<std::string, int>> names = {{"linear", 0}, {"step", 1}, {"smooth", 2}};
    return &names;
}

bool Codec<TimelineTrack>::Read(const JsonValue& j, TimelineTrack& v, LoadContext& ctx) {
    const ClassInfo* info = StructInfo(typeid(TimelineTrack));
    if (!info)
        return ctx.Fail("a registered struct type TimelineTrack");
    // Read into a local, so v keeps its old content on failure. ReadStruct must come first, as
    // CheckTrack goes by the kind it fills in.
    TimelineTrack value;
    if (!ReadStruct(*info, &value, j, ctx) || !CheckTrack(value, j, ctx))
        return false;
    v = std::move(value);
    return true;
}

Json Codec<TimelineTrack>::Write(const TimelineTrack& v, SaveContext& ctx) {
    const ClassInfo* info = StructInfo(typeid(TimelineTrack));
    if (!info)
        return Json();
    // Only the members of the track's kind: the reader refuses the others,
    // so writing them would give a file that no longer loads.
    Json out = WriteStruct(*info, &v, ctx);
    const std::vector<std::string> own = KindFields(v.kind);
    // erase returns the entry after the removed one, so the loop steps forward only when it keeps
    // an entry. A color track ends up with at most name, kind, target and color.
    for (auto it = out.begin(); it != out.end();) {
        const std::string& key = it.key();
        if (key != "name" && key != "kind" && key != "target" &&
            std::find(own.begin(), own.end(), key) == own.end())
            it = out.erase(it);
        else
            ++it;
    }
    return out;
}

}  // namespace engine::reflect
