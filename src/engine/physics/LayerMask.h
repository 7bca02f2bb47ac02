#pragma once
// Named layers and layer masks.
//
// An entity's layer is a number 0..kLayerCount-1 (engine/core/Layers.h);
// names come from the content's layer settings asset, named by the "layers"
// key of the content folder's settings.json:
//
//   settings.json                 {"layers": "assets/settings/layers.json", ...}
//   assets/settings/layers.json   {"type": "LayerSettings", "fields": {"layers": ["Default", "",
//   "BodyPart"]}}
//
// (index = layer number; an empty string leaves that layer unnamed). Layer 0
// is "Default" when the asset names it nothing else. The names are read once
// per engine context, on the first lookup, from the current content library;
// a context without one, or without the key, knows only "Default".
//
// In content a LayerMask field is a layer name ("BodyPart"), an array of
// names (["Default", "BodyPart"]; [] is no layer), "Everything", "Nothing",
// or a raw integer mask. A name no layer has is a content error that names
// the file, the JSON path and the names there are.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/reflect/Codec.h"

namespace engine {

struct LayerMask {
    int value = -1;  // bit n: layer n; -1 is every layer

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}  // NOLINT: masks read as ints, as they are written
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const { return MaskHasLayer(value, layer); }

    static constexpr LayerMask Everything() { return LayerMask(-1); }
    static constexpr LayerMask Nothing() { return LayerMask(0); }

    // The layer of `name`, or -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    // The name of `layer`, or empty for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // The mask of the named layers; names no layer has add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    static int GetMask(const std::vector<std::string>& names);
};

// The current engine context's layer names (see the top of this file).
class LayerNames {
  public:
    LayerNames();
    // The current context's table, read from content on first use.
    static LayerNames& Current();

    // Replaces the names (tests; the settings loader). At most kLayerCount
    // entries are kept.
    void Set(std::vector<std::string> names);
    int Find(std::string_view name) const;
    const std::string& NameOf(int layer) const;
    // "Default, BodyPart, ..." for messages.
    std::string Listing() const;

  private:
    friend struct reflect::Codec<LayerMask>;
    void EnsureLoaded();
    std::vector<std::string> names_;
    bool loaded_ = false;
};

template <>
struct reflect::Codec<LayerMask> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static bool Read(const JsonValue& j, LayerMask& v, LoadContext& ctx);
    static Json Write(const LayerMask& v, SaveContext& ctx);
};

}  // namespace engine
