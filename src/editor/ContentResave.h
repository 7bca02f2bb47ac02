#pragma once
// Loads every scene and data asset of a content folder and writes each back
// in the canonical text (`limber --editor --resave`, and the round-trip
// check: content loaded and saved without edits must not change by a byte).
// Files that are neither a scene nor an asset (the build list, settings) are
// left alone. Runs in an engine of its own.
#include <filesystem>
#include <string>
#include <vector>

namespace editor {

struct ResaveReport {
    int scenes = 0;
    int assets = 0;
    std::vector<std::string> changed;  // content paths whose text differed from the file
    std::vector<std::string> errors;   // files that failed to load or to be written
    bool Ok() const { return errors.empty(); }
};

enum class ResaveMode { Write, CheckOnly };

ResaveReport ResaveContent(const std::filesystem::path& root, ResaveMode mode);

}  // namespace editor
