#pragma once
// The scene paths of one of the game's level sequences ("_firstVersion" or
// "_secondVersion"), in play order, as the content folder's scene
// configuration lists them.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace limber::testing {

inline std::vector<std::string> LevelSequence(const std::filesystem::path& content, const char* sequence) {
    std::ifstream in(content / "assets/scene_config.json");
    const nlohmann::json config = nlohmann::json::parse(in);
    std::vector<std::string> scenes;
    for (const nlohmann::json& s : config["fields"][sequence])
        scenes.push_back(s.value("scenePath", ""));
    return scenes;
}

}  // namespace limber::testing
