#pragma once
// Shared textures by name: the built-in shapes ("builtin:white",
// "builtin:circle", "builtin:ring", "builtin:soft", "builtin:rounded") and
// image files under the content folder, each loaded once per run.
#include <filesystem>
#include <string>

namespace engine {

class Texture2D;

class TextureCache {
  public:
    // Folder that relative image paths start from; the build's content
    // folder until set.
    static void SetContentRoot(const std::filesystem::path& root);
    static const std::filesystem::path& ContentRoot();

    // The texture for `name`, or null when it cannot be loaded: the file is
    // missing or not an image, or the path is absolute or leaves the content
    // folder. Each failing name is logged once, naming the file.
    static Texture2D* Get(const std::string& name);
    static Texture2D* White();
    // Border in pixels (left, bottom, right, top) for nine-slice drawing of
    // the built-in rounded panel.
    static constexpr int RoundedBorder = 22;

    // Drops every cached texture (tests; the content folder changed).
    static void Clear();
};

}  // namespace engine
