/*
 * Round-trips a content folder: it reads the JSON files one by one, tells scenes and assets from
 * the rest, loads them in a private engine and compares the saved text with the file. Scenes go
 * through the scene manager and SaveScene, assets through LoadAsset and the writer, and both end
 * in settle, which notes a difference and in Write mode stores it. Errors are collected in the
 * report and the loop goes on, so one bad file does not end the run.
 */
#include "editor/ContentResave.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/AssetWriter.h"
#include "engine/content/ContentFile.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/SceneWriter.h"
#include "engine/core/EngineContext.h"
#include "engine/core/FileRead.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace editor {
namespace {

using nlohmann::json;
namespace content = engine::content;

enum class Kind { Scene, Asset, Other };

// The test for "entities" comes first, so a document that also has "type" still counts as a scene.
Kind KindOf(const json& document) {
    if (!document.is_object())
        return Kind::Other;
    if (document.contains("entities"))
        return Kind::Scene;
    if (document.contains("type") || document.contains("entity"))
        return Kind::Asset;
    return Kind::Other;
}

// A directory error ends the walk and keeps the paths found so far. Sorting makes the report's
// order independent of the order the file system lists.
std::vector<std::string> ContentFiles(const std::filesystem::path& root) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json")
            paths.push_back(it->path().lexically_relative(root).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

ResaveReport ResaveContent(const std::filesystem::path& root, ResaveMode mode) {
    ResaveReport report;
    engine::EngineContext engine;
    auto& library = engine.Provide(std::make_unique<content::ContentLibrary>(root));
    engine::SceneManager& scenes = engine.GetRuntime().Scenes();
    library.Install(scenes);
    content::AssetWriter writer(library);

    auto settle = [&](const std::string& path, const json& document) {
        const engine::Result<std::filesystem::path> target = writer.TargetOf(path);
        if (!target) {
            report.errors.push_back(target.error());
            return;
        }
        const std::string text = content::FormatContentJson(document);
        const engine::Result<std::string> old = engine::ReadFile(*target);
        // Compares text rather than JSON values, so a file that differs only in layout counts as
        // changed, and so does one that cannot be read back.
        if (old && *old == text)
            return;
        // Noted in both modes; with CheckOnly the file itself stays as it is.
        report.changed.push_back(path);
        if (mode == ResaveMode::Write) {
            if (const engine::Status written = writer.WriteDocument(path, document); !written)
                report.errors.push_back(written.error());
        }
    };

    for (const std::string& path : ContentFiles(root)) {
        const engine::Result<json> document = content::ReadContentJson(root, path);
        if (!document) {
            report.errors.push_back(document.error());
            continue;
        }
        switch (KindOf(*document)) {
            case Kind::Scene: {
                if (!scenes.LoadNow(path)) {
                    report.errors.push_back(fmt::format("{}: the scene does not load (see the log)", path));
                    break;
                }
                ++report.scenes;
                settle(path, library.SaveScene(*scenes.ActiveScene()));
                // Comes after SaveScene, which reads the live scene, and before the next file is
                // loaded.
                scenes.UnloadAll();
                break;
            }
            case Kind::Asset: {
                const engine::Result<content::DataAsset*> asset = library.LoadAsset(path);
                if (!asset) {
                    report.errors.push_back(asset.error());
                    break;
                }
                const engine::Result<json> saved = writer.Document(**asset);
                if (!saved) {
                    report.errors.push_back(saved.error());
                    break;
                }
                ++report.assets;
                settle(path, *saved);
                break;
            }
            case Kind::Other:
                break;
        }
    }
    return report;
}

}  // namespace editor
