/*
 * Turns the JSON text of an authoring script into a checked list of steps, or into one error
 * naming the first fault. Load reads the file and hands its text to Parse, which checks the
 * top-level keys and passes each array element to ReadStep. ReadStep looks the op up in the Ops
 * table, compares the step's keys with that entry, then reads the values through a StepReader.
 * Nothing is run here, and whether an entity, component or scene exists is not checked.
 */
#include "engine/app/AuthoringScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/FileRead.h"
#include "engine/core/JsonError.h"

namespace engine::app {
namespace {

using nlohmann::json;
using Op = AuthoringStep::Op;

// The keys a step may carry besides "op". Only their presence is judged from these lists; types
// and ranges are checked in ReadStep's switch, so a new key needs both an entry here and code
// there to read it.
struct OpKeys {
    Op op;
    std::vector<const char*> required;
    std::vector<const char*> optional;
};

const std::map<std::string, OpKeys, std::less<>>& Ops() {
    static const std::map<std::string, OpKeys, std::less<>> ops = {
        {"frames", {Op::Frames, {"count"}, {}}},
        {"transform", {Op::Transform, {"entity"}, {"position", "rotation", "scale", "space", "save"}}},
        {"field", {Op::Field, {"entity", "component", "field", "value"}, {"save"}}},
        {"copyPosition", {Op::CopyPosition, {"from", "to"}, {"save"}}},
        {"button", {Op::Button, {"entity", "component", "label"}, {"save"}}},
        {"call", {Op::Call, {"entity", "component", "method"}, {"argument", "save"}}},
        {"load", {Op::Load, {"scene"}, {}}},
        {"keepFile", {Op::KeepFile, {"from", "to"}, {}}},
    };
    return ops;
}

// The map is ordered by name, so the list in error messages is alphabetical, starting "button,
// call, copyPosition", whatever the order of the table.
std::string OpNames() {
    std::string names;
    for (const auto& [name, kind] : Ops())
        names += (names.empty() ? "" : ", ") + name;
    return names;
}

// Reads the step's keys into `step`; the first fault as "<path>: <what>".
class StepReader {
  public:
    StepReader(const json& object, std::string where) : object_(object), where_(std::move(where)) {}

    // The key must be in the op's required list: ReadStep has then already proved it present,
    // which at() relies on here.
    Status String(const char* key, std::string& out) const {
        const json& v = object_.at(key);
        if (!v.is_string() || v.get_ref<const std::string&>().empty())
            return MakeError("{}.{}: expected a non-empty string", where_, key);
        out = v.get<std::string>();
        return {};
    }
    // A missing key is success and leaves `out` as it was, so the caller can tell "not given" from
    // a given zero vector.
    Status Vector(const char* key, std::optional<Vec3>& out) const {
        if (!object_.contains(key))
            return {};
        const json& v = object_.at(key);
        if (!v.is_array() || v.size() != 3 ||
            !std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); }))
            return MakeError("{}.{}: expected three numbers [x, y, z]", where_, key);
        Vec3 value{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        // A number can be valid JSON and still not fit a float: 1e39 parses as a double but
        // becomes infinite when narrowed. The test therefore runs on the converted values, and
        // `out` is set only once all three pass.
        if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
            return MakeError("{}.{}: expected finite numbers", where_, key);
        out = value;
        return {};
    }

  private:
    // Held by reference, so the JSON step must outlive the reader.
    const json& object_;
    std::string where_;
};

Result<AuthoringStep> ReadStep(const json& object, const std::string& where) {
    if (!object.is_object())
        return MakeError("{}: expected an object with an \"op\"", where);
    const auto opIt = object.find("op");
    if (opIt == object.end() || !opIt->is_string())
        return MakeError("{}.op: expected one of {}", where, OpNames());
    const auto kind = Ops().find(opIt->get<std::string>());
    if (kind == Ops().end())
        return MakeError("{}.op: unknown op \"{}\", expected one of {}", where,
                         Excerpt(opIt->get<std::string>()), OpNames());
    // Missing keys are looked for before unknown ones, so a misspelt "entty" is reported as a
    // missing "entity".
    for (const char* key : kind->second.required) {
        if (!object.contains(key))
            return MakeError("{}: the {} step needs \"{}\"", where, kind->first, key);
    }
    // Unlisted keys are errors rather than ignored. This also refuses "save" on frames, load and
    // keepFile, whose entries don't list it, so the shared "save" code below needs no check of the
    // op.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto& s = kind->second;
        const auto known = [&](const std::vector<const char*>& keys) {
            return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
        };
        if (it.key() != "op" && !known(s.required) && !known(s.optional))
            return MakeError("{}.{}: not a key of the {} step", where, Excerpt(it.key()), kind->first);
    }

    AuthoringStep step;
    step.op = kind->second.op;
    step.opName = kind->first;
    step.where = where;
    const StepReader read(object, where);
    Status status;
    if (const auto save = object.find("save"); save != object.end()) {
        if (!save->is_boolean())
            return MakeError("{}.save: expected true or false", where);
        step.saveToScene = save->get<bool>();
    }
    switch (step.op) {
        case Op::Frames: {
            const json& count = object.at("count");
            // The type test comes first because 5.0 is not an integer to the JSON library.
            // Unsigned values beyond int64_t wrap to negative ones, 18446744073709551615 to -1,
            // and fail the lower bound; the upper bound keeps the later conversion to int in
            // range.
            if (!count.is_number_integer() || count.get<int64_t>() < 1 || count.get<int64_t>() > 1'000'000)
                return MakeError("{}.count: expected a whole number of frames from 1 to 1000000", where);
            step.frames = count.get<int>();
            break;
        }
        case Op::Transform:
            // The chain stops at the first read that fails, leaving its error in `status` for the
            // return below.
            if (!(status = read.String("entity", step.entity)) ||
                !(status = read.Vector("position", step.position)) ||
                !(status = read.Vector("rotation", step.rotation)) ||
                !(status = read.Vector("scale", step.scale)))
                return Error{status.error()};
            if (!step.position && !step.rotation && !step.scale)
                return MakeError("{}: the transform step sets nothing: give position, rotation or scale",
                                 where);
            if (object.contains("space")) {
                const json& space = object.at("space");
                // A value that is not a string, such as 3, compares unequal to both words and is
                // refused here too.
                if (space != "local" && space != "world")
                    return MakeError("{}.space: expected \"local\" or \"world\"", where);
                step.world = space == "world";
            }
            break;
        case Op::Field:
            if (!(status = read.String("entity", step.entity)) ||
                !(status = read.String("component", step.component)) ||
                !(status = read.String("field", step.field)))
                return Error{status.error()};
            // Kept as raw JSON of any type, null included, since the field's type isn't known at
            // this point.
            step.value = object.at("value");
            break;
        case Op::CopyPosition:
        case Op::KeepFile:
            if (!(status = read.String("from", step.from)) || !(status = read.String("to", step.to)))
                return Error{status.error()};
            break;
        case Op::Button:
            if (!(status = read.String("entity", step.entity)) ||
                !(status = read.String("component", step.component)) ||
                !(status = read.String("label", step.label)))
                return Error{status.error()};
            break;
        case Op::Call:
            if (!(status = read.String("entity", step.entity)) ||
                !(status = read.String("component", step.component)) ||
                !(status = read.String("method", step.method)))
                return Error{status.error()};
            // A missing argument becomes JSON null, so it can't be told apart from an explicit
            // null afterwards.
            step.argument = object.value("argument", json());
            break;
        case Op::Load:
            if (!(status = read.String("scene", step.scene)))
                return Error{status.error()};
            break;
    }
    return step;
}

}  // namespace

Result<AuthoringScript> AuthoringScript::Load(const std::filesystem::path& path) {
    Result<std::string> text = ReadFile(path);
    if (!text)
        return Error{text.error()};
    return Parse(*text, path.string());
}

// `sourceName` only labels errors and fills the script's `file`; no file is opened, so text from
// memory parses the same way.
Result<AuthoringScript> AuthoringScript::Parse(std::string_view text, std::string sourceName) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        return MakeError("{}: not a JSON document: {}", sourceName, JsonErrorText(e.what()));
    }
    if (!document.is_object())
        return MakeError("{}: expected an object with \"scene\" and \"steps\"", sourceName);
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "scene" && it.key() != "pixels" && it.key() != "steps")
            return MakeError("{}: {}: not a key of an authoring script (scene, pixels, steps)", sourceName,
                             Excerpt(it.key()));
    }
    AuthoringScript script;
    // `sourceName` is moved from here, so messages from this point on must use script.file.
    script.file = std::move(sourceName);
    const auto scene = document.find("scene");
    if (scene == document.end() || !scene->is_string() || scene->get_ref<const std::string&>().empty())
        return MakeError("{}: scene: expected the path of the scene to open", script.file);
    script.scene = scene->get<std::string>();
    if (const auto pixels = document.find("pixels"); pixels != document.end()) {
        if (!pixels->is_boolean())
            return MakeError("{}: pixels: expected true or false", script.file);
        script.pixels = pixels->get<bool>();
    }
    const auto steps = document.find("steps");
    // An empty array is accepted and gives a script without steps.
    if (steps == document.end() || !steps->is_array())
        return MakeError("{}: steps: expected an array of steps", script.file);
    // The index counts from zero and becomes the step's `where`. A third step with a count of 0 in
    // a.json gives "a.json: steps[2].count: expected a whole number of frames from 1 to 1000000".
    // The first bad step ends parsing, so a partly read script is never returned.
    for (size_t i = 0; i < steps->size(); ++i) {
        Result<AuthoringStep> step = ReadStep((*steps)[i], fmt::format("steps[{}]", i));
        if (!step)
            return MakeError("{}: {}", script.file, step.error());
        script.steps.push_back(std::move(*step));
    }
    return script;
}

}  // namespace engine::app
