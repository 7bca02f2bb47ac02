#pragma once
// Writes content back to its files: data assets through the reflection
// table, scenes through the scene writer, both in one canonical text so that
// content loaded and saved without edits is byte-identical to its file.
//
// The canonical text (FormatContentJson):
//   - two spaces of indentation, one member per line, a final newline;
//   - arrays whose items are all scalars on one line ("[0, 1.5, -2]"), and an
//     object whose only member is a scalar too ({"asset": "assets/x.json"});
//   - keys of the content format first, in the order a reader expects them
//     (ContentKeyOrder), every other key after them in byte order;
//   - a float with a whole value below 1e15 written as an integer, any other
//     number in its shortest form that reads back as the same value.
// The order depends on the keys alone, so a content builder outside the
// engine can produce the same text without knowing the classes.
//
// A data asset's file holds its type and the fields whose values differ from
// a newly made instance of its class; a template's file is its document.
// Writes go through WriteFileAtomically, and only to files that lie inside
// the content folder once links are resolved. Main thread only.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace engine {
class Scene;
}  // namespace engine

namespace engine::content {

class ContentLibrary;
class DataAsset;

// The keys that come first in every object of a content file, in this order.
const std::vector<std::string>& ContentKeyOrder();
std::string FormatContentJson(const nlohmann::json& document);

class AssetWriter {
  public:
    explicit AssetWriter(ContentLibrary& library);

    // The asset as its file would hold it.
    Result<nlohmann::json> Document(const DataAsset& asset);
    // Writes the asset to its own path. An asset made in code (no path)
    // cannot be written.
    Status Write(const DataAsset& asset);
    // The scene as SceneWriter describes it, to `path` in the content folder.
    Status WriteScene(const Scene& scene, const std::string& path);
    // Any content document, to `path` in the content folder.
    Status WriteDocument(const std::string& path, const nlohmann::json& document);

    // True when the asset's canonical text is not what its file holds (the
    // file missing or unreadable counts as different).
    bool DiffersFromFile(const DataAsset& asset);
    // Loaded assets whose text differs from their files, by path.
    std::vector<DataAsset*> ChangedAssets();

    // Every field of the asset, defaults included, for undo: Restore puts
    // exactly these values back.
    nlohmann::json Snapshot(const DataAsset& asset);
    Status Restore(DataAsset& asset, const nlohmann::json& snapshot);

    // Where a write of content path `path` lands: the file the write would
    // replace, which must lie inside the content folder.
    Result<std::filesystem::path> TargetOf(const std::string& path) const;

  private:
    ContentLibrary& library_;
};

}  // namespace engine::content
