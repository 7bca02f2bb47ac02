/*
 * Turns loaded data assets and scenes into JSON text with one fixed layout and puts it into files
 * below the library's content folder. A write first builds a document, then resolves and checks
 * the target path, and only then hands the formatted text over to replace the file. The check for
 * unsaved changes builds and formats the same way, so equal text means nothing to save. Snapshots
 * stay in memory and keep fields a file would leave out.
 */
#include "engine/content/AssetWriter.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "engine/content/ContentFile.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/SceneWriter.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::content {
namespace {

using nlohmann::json;

// Keys missing from the list share the rank one past its end: "type" gives 0, "name" 3 and an
// unlisted key 18.
int KeyRank(const std::string& key) {
    const auto& order = ContentKeyOrder();
    const auto it = std::find(order.begin(), order.end(), key);
    return it == order.end() ? static_cast<int>(order.size()) : static_cast<int>(it - order.begin());
}

std::vector<std::string> OrderedKeys(const json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
        const int ra = KeyRank(a), rb = KeyRank(b);
        // Ranks tie only between unlisted keys, which then go alphabetically: zeta, name, alpha,
        // type comes out as type, name, alpha, zeta.
        return ra != rb ? ra < rb : a < b;
    });
    return keys;
}

std::string Scalar(const json& value) {
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // A whole float loses its fraction, so 2.0 is written as 2 while 0.5 goes to dump. The
        // bound keeps the cast well inside int64_t, where the double is still exact; infinities
        // and NaN must not reach the cast.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
            return fmt::format("{}", static_cast<int64_t>(v));
    }
    // With the replace handler, invalid UTF-8 in a string becomes a replacement character; the
    // default handler would throw in the middle of a save.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool AllScalars(const json& value) {
    return std::none_of(value.begin(), value.end(), [](const json& item) { return item.is_structured(); });
}

// Appends the value where the output stands: the caller has already written the indentation and
// key, so only inner lines and the closing bracket are indented here.
void Format(const json& value, int depth, std::string& out) {
    if (!value.is_structured()) {
        out += Scalar(value);
        return;
    }
    if (value.empty()) {
        out += value.is_array() ? "[]" : "{}";
        return;
    }
    // Arrays of plain values stay on one line, as in [1, 2.5, 3]; one nested array or object
    // inside puts each item on its own line.
    if (value.is_array() && AllScalars(value)) {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + Scalar(value[i]);
        out += ']';
        return;
    }
    // Keeps a reference such as {"asset": "a.json"}, the shape RefTo returns, on one line. The
    // doubled braces in the format string are literal ones.
    if (value.is_object() && value.size() == 1 && !value.begin()->is_structured()) {
        out += fmt::format("{{{}: {}}}",
                           json(value.begin().key()).dump(-1, ' ', false, json::error_handler_t::replace),
                           Scalar(*value.begin()));
        return;
    }
    // At depth 1 the items are indented by 4 spaces and the closing bracket by 2.
    const std::string inner(2 * (depth + 1), ' ');
    out += value.is_array() ? "[\n" : "{\n";
    bool first = true;
    if (value.is_array()) {
        for (const json& item : value) {
            out += first ? "" : ",\n";
            first = false;
            out += inner;
            Format(item, depth + 1, out);
        }
    } else {
        for (const std::string& key : OrderedKeys(value)) {
            out += first ? "" : ",\n";
            first = false;
            out += inner + json(key).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
            Format(value.at(key), depth + 1, out);
        }
    }
    out += '\n' + std::string(2 * depth, ' ') + (value.is_array() ? ']' : '}');
}

// References as a data asset's file writes them: to other assets only.
class AssetRefs final : public reflect::SaveContext {
  public:
    explicit AssetRefs(const DataAsset& owner) : owner_(owner) {}
    json RefTo(const Object* object) override {
        // A destroyed object is written like an empty reference, without the warning given below
        // for a live one that has no file.
        if (!object || !object->IsAlive())
            return nullptr;
        const auto* asset = dynamic_cast<const DataAsset*>(object);
        if (!asset || asset->Path().empty()) {
            Log::Warning("Saving '{}': a reference to '{}', which has no file of its own, is written as none",
                         owner_.Path(), object->Name());
            return nullptr;
        }
        return json{{dynamic_cast<const EntityTemplate*>(asset) ? "template" : "asset", asset->Path()}};
    }

  private:
    const DataAsset& owner_;
};

// Compares path components only, so both paths must be resolved beforehand. Against /data,
// /data/a/b.json gives a/b.json and passes; /database/b.json gives ../database/b.json and is
// refused, which a plain prefix test would miss.
bool InsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto rel = file.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

}  // namespace

const std::vector<std::string>& ContentKeyOrder() {
    // Position is rank. Moving an entry changes the text of documents using that key, so
    // DiffersFromFile then reports assets whose files still have the former order.
    static const std::vector<std::string> order{
        "type",      "template", "id",         "name",     "enabled",  "active",
        "tag",       "layer",    "transform",  "position", "rotation", "scale",
        "overrides", "fields",   "components", "children", "entity",   "entities"};
    return order;
}

std::string FormatContentJson(const json& document) {
    std::string out;
    Format(document, 0, out);
    out += '\n';
    return out;
}

AssetWriter::AssetWriter(ContentLibrary& library) : library_(library) {}

// A template supplies its own document; another asset is described by its class name and its
// fields, reduced against the class defaults.
Result<json> AssetWriter::Document(const DataAsset& asset) {
    if (const auto* tmpl = dynamic_cast<const EntityTemplate*>(&asset))
        return reflect::ToJson(tmpl->Document());
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(asset);
    if (!info || info->isComponent)
        return MakeError("{}: expected a data asset of a registered class, got a {}", asset.Path(),
                         TypeNameOf(asset));
    AssetRefs refs(asset);
    FieldDefaults defaults;
    json fields = WithoutDefaults(WriteFields(asset, *info, refs), defaults.Of(*info));
    TidyFloats(fields);
    // With no fields left, the document is the type alone, without an empty "fields" object.
    json document{{"type", info->name}};
    if (!fields.empty())
        document["fields"] = std::move(fields);
    return document;
}

Status AssetWriter::Write(const DataAsset& asset) {
    if (asset.Path().empty())
        return MakeError("the data asset '{}' has no file to be written to", asset.Name());
    Result<json> document = Document(asset);
    if (!document)
        return document.failure();
    return WriteDocument(asset.Path(), *document);
}

Status AssetWriter::WriteScene(const Scene& scene, const std::string& path) {
    json document;
    // Exceptions from describing the scene become a failed Status here, before the file is
    // touched.
    try {
        SceneWriter writer(library_);
        document = writer.Write(scene);
    } catch (const std::exception& e) {
        return MakeError("{}: the scene could not be described: {}", path, e.what());
    }
    return WriteDocument(path, document);
}

Result<std::filesystem::path> AssetWriter::TargetOf(const std::string& path) const {
    if (library_.Root().empty())
        return MakeError("{}: there is no content folder to write into", path);
    const Result<std::string> normalized = NormalizeContentPath(path);
    if (!normalized)
        return normalized.failure();
    std::error_code ec;
    // The root is resolved like the target, since a content folder that is itself reached through
    // a link would otherwise never match. The weak form accepts a path whose last parts do not
    // exist yet, as for a new file.
    const std::filesystem::path root = std::filesystem::weakly_canonical(library_.Root(), ec);
    if (ec)
        return MakeError("{}: the content folder cannot be resolved: {}", path, ec.message());
    // The write replaces whatever a link names, and folders on the way may
    // be links too: the resolved target is what must stay in the folder.
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(WriteTargetOf(library_.Root() / *normalized), ec);
    if (ec || !InsideFolder(target, root))
        return MakeError("{}: expected a file inside the content folder, but it resolves to {}", path,
                         ec ? ec.message() : target.string());
    return target;
}

Status AssetWriter::WriteDocument(const std::string& path, const json& document) {
    const Result<std::filesystem::path> target = TargetOf(path);
    if (!target)
        return target.failure();
    // Writes to the very path that was checked, not to the one passed in.
    return WriteFileAtomically(*target, FormatContentJson(document), MissingFolders::Create);
}

bool AssetWriter::DiffersFromFile(const DataAsset& asset) {
    if (asset.Path().empty())
        return false;
    const Result<json> document = Document(asset);
    const Result<std::filesystem::path> target = TargetOf(asset.Path());
    // An asset that cannot be described or placed counts as changed, and so does one whose file
    // cannot be read.
    if (!document || !target)
        return true;
    const Result<std::string> text = ReadFile(*target);
    return !text || *text != FormatContentJson(*document);
}

std::vector<DataAsset*> AssetWriter::ChangedAssets() {
    std::vector<DataAsset*> changed;
    // Each call formats every loaded asset that has a path and reads its file, so the cost grows
    // with the library.
    for (DataAsset* asset : library_.LoadedAssets()) {
        if (DiffersFromFile(*asset))
            changed.push_back(asset);
    }
    return changed;
}

json AssetWriter::Snapshot(const DataAsset& asset) {
    const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(asset);
    if (!info || dynamic_cast<const EntityTemplate*>(&asset))
        return json::object();
    AssetRefs refs(asset);
    // Defaults are kept, unlike in Document: if a field at its default 1 were left out and then
    // edited to 5, Restore would have nothing to set it back with.
    return WriteFields(asset, *info, refs);
}

Status AssetWriter::Restore(DataAsset& asset, const json& snapshot) {
    // Snapshot gives an empty object for templates and unregistered classes, so restoring one
    // succeeds and changes nothing.
    if (snapshot.empty())
        return {};
    return library_.ApplyFields(asset, snapshot, asset.Path().empty() ? asset.Name() : asset.Path());
}

}  // namespace engine::content
