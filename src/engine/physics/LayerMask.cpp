/*
 * Translates between layer names and mask bits, and reads and writes masks as JSON. The name table
 * lives in the engine context; Current fetches it and fills it from the content settings on first
 * use, and the static lookups and the codec reach it that way. A name resolves to its index in the
 * table, and that index is the bit set in the mask. GetMask skips names it cannot find, whereas
 * the codec fails and lists the known ones.
 */
#include "engine/physics/LayerMask.h"

#include <algorithm>

#include "engine/content/ContentLibrary.h"
#include "engine/core/EngineContext.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerSettings.h"

namespace engine {

namespace {
// NameOf returns a reference, so the answer for an invalid layer needs a string that outlives the
// call.
const std::string kEmpty;
}

// The table has kLayerCount entries from the start, so NameOf can index it with any valid layer.
LayerNames::LayerNames() : names_(kLayerCount) {
    names_[0] = "Default";
}

LayerNames& LayerNames::Current() {
    LayerNames& names = EngineContext::Require().Get<LayerNames>();
    names.EnsureLoaded();
    return names;
}

void LayerNames::Set(std::vector<std::string> names) {
    // Marks the table as filled, so a later Current does not replace these names with the
    // content's.
    loaded_ = true;
    // Pads a short list with unnamed layers and cuts a long one. It also makes names[0] exist when
    // the list is empty.
    names.resize(kLayerCount);
    if (names[0].empty())
        names[0] = "Default";
    names_ = std::move(names);
}

void LayerNames::EnsureLoaded() {
    if (loaded_)
        return;
    // Set before anything is read: missing or bad settings are not tried again on each lookup, and
    // a lookup made while the asset loads returns above instead of starting a second load.
    loaded_ = true;
    auto* content = EngineContext::Require().Find<content::ContentLibrary>();
    if (!content || content->Root().empty())
        return;
    const auto text = ReadFile(content->Root() / "settings.json");
    if (!text)
        return;  // no settings: only the default layer has a name
    // With exceptions off, malformed text parses to a discarded value, which is not an object and
    // so counts as having no layers key.
    const auto settings = reflect::Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    const auto key = settings.is_object() ? settings.find("layers") : settings.end();
    if (!settings.is_object() || key == settings.end())
        return;
    if (!key->is_string()) {
        Log::Warning("settings.json: layers: expected the path of a LayerSettings asset");
        return;
    }
    // The names are copied: the asset belongs to the content library, which
    // may drop it with a load that fails around this lookup.
    if (auto* asset = content->Load<LayerSettings>(key->get<std::string>()))
        Set(asset->layers);
}

int LayerNames::Find(std::string_view name) const {
    // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
    // of them.
    if (name.empty())
        return -1;
    // If two layers share a name, the lower number wins.
    const auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

const std::string& LayerNames::NameOf(int layer) const {
    return IsValidLayer(layer) ? names_[static_cast<size_t>(layer)] : kEmpty;
}

std::string LayerNames::Listing() const {
    std::string out;
    for (const std::string& n : names_) {
        if (!n.empty())
            out += (out.empty() ? "\"" : ", \"") + n + "\"";
    }
    return out;
}

int LayerMask::NameToLayer(std::string_view name) {
    return LayerNames::Current().Find(name);
}

std::string LayerMask::LayerToName(int layer) {
    return LayerNames::Current().NameOf(layer);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    // Unsigned, so that shifting into the top bit is well defined. Layers 0 and 3 give 1 | 8 = 9;
    // an empty list gives 0.
    unsigned mask = 0;
    for (std::string_view name : names) {
        if (const int layer = NameToLayer(name); layer >= 0)
            mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
    unsigned mask = 0;
    for (const std::string& name : names) {
        if (const int layer = NameToLayer(name); layer >= 0)
            mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

bool reflect::Codec<LayerMask>::Read(const JsonValue& j, LayerMask& v, LoadContext& ctx) {
    LayerNames& names = LayerNames::Current();
    const std::string expected = "a layer name (" + names.Listing() +
                                 "), an array of them, \"Everything\", \"Nothing\" or an integer mask";
    if (j.is_number_integer()) {
        const auto bits = j.get<int64_t>();
        // Admits both signed and unsigned spellings of 32 bits: -1 and 4294967295 end up as the
        // same full mask.
        if (bits < INT32_MIN || bits > UINT32_MAX)
            return ctx.Fail(expected);
        v = LayerMask(static_cast<int>(static_cast<uint32_t>(bits)));
        return true;
    }
    // Adds one layer's bit to the mask; anything but a string naming a known layer is refused.
    const auto layerOf = [&](const JsonValue& e, unsigned& mask) {
        if (!e.is_string())
            return false;
        const int layer = names.Find(e.get<std::string>());
        if (layer < 0)
            return false;
        mask |= 1u << layer;
        return true;
    };
    unsigned mask = 0;
    // The two keywords are matched before layer names, and only as a bare string; inside an array
    // they are looked up as ordinary names.
    if (j.is_string() && j.get<std::string>() == "Everything") {
        v = LayerMask::Everything();
        return true;
    }
    if (j.is_string() && j.get<std::string>() == "Nothing") {
        v = LayerMask::Nothing();
        return true;
    }
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            // Puts the entry's index into the path, so an error points at the bad element and not
            // at the whole array.
            PathScope scope(ctx, "[" + std::to_string(i) + "]");
            if (!layerOf(j[i], mask))
                return ctx.Fail("a layer name (" + names.Listing() + ")");
        }
    } else if (!layerOf(j, mask)) {
        return ctx.Fail(expected);
    }
    // Assigned only once every name has resolved, so a failed read leaves v as it was. An empty
    // array arrives here with 0.
    v = LayerMask(static_cast<int>(mask));
    return true;
}

reflect::Json reflect::Codec<LayerMask>::Write(const LayerMask& v, SaveContext&) {
    // Every bit set gets the keyword, whichever layers have names.
    if (v.value == -1)
        return "Everything";
    const LayerNames& names = LayerNames::Current();
    // Bits 0 and 3 give the names of those two layers in ascending order. An empty mask gives [],
    // which Read turns back into 0.
    Json out = Json::array();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (!v.Contains(layer))
            continue;
        // A layer without a name keeps the mask as a number.
        if (names.NameOf(layer).empty())
            return v.value;
        out.push_back(names.NameOf(layer));
    }
    return out;
}

}  // namespace engine
