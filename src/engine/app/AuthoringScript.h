#pragma once
// An authoring script: what the content-building command (`limber --author
// SCRIPT.json`) does to content, step by step, before it saves what changed.
//
//   {
//     "scene": "scenes/level_a1.json",          the scene to open (required)
//     "pixels": false,                          true: render offscreen (a step takes pictures)
//     "steps": [
//       {"op": "frames", "count": 2},
//       {"op": "transform", "entity": "Figure/Hips", "position": [0, 1, 0], "rotation": [0, 90, 0],
//        "scale": [1, 1, 1], "space": "local"},                  any of the three; "world" for world space
//       {"op": "field", "entity": "Level", "component": "PoseChecker", "field": "radius", "value": 0.2},
//       {"op": "copyPosition", "from": "Silhouette/Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand",
//        "to": "Figure/LeftHandGoal"},                                world position onto world position
//       {"op": "button", "entity": "Level", "component": "PosePresets", "label": "Record pose"},
//       {"op": "call", "entity": "Level", "component": "PosePresets", "method": "SetPose", "argument": 2},
//       {"op": "load", "scene": "scenes/level_a2.json"},
//       {"op": "keepFile", "from": "pictures/pose 1.png", "to": "assets/pictures/pose_1.png"}
//     ]
//   }
//
// Entities are named by path: the name of a root entity of the open scene
// (the first of that name, active or not), then child names below it,
// separated by '/'. Components by their content name (the reflection
// table's); "Transform" is every entity's own. Fields take their content
// JSON, references included ({"ref": "<id>"} by the scene file's ids,
// {"asset": "assets/x.json"}). Buttons are the inspector buttons a class
// registers, by label; calls the methods it registers for content, with an
// optional argument of the method's kind.
//
// A transform, field, copyPosition, button or call step with "save": false
// acts on the played scene alone: a try-out that poses the scene for what
// follows (a recording, a picture) and leaves the scene file as it is. The
// data assets a button or method changes are saved all the same.
//
// keepFile copies a file the run wrote into its own data folder (`from`,
// relative to it, staying inside it) to a content path (`to`), so what a
// step renders or exports can become content; with --check it is compared
// byte for byte like any other output.
//
// Every key is checked: an unknown op or key, a missing one or a value of
// the wrong kind is an error naming the file and the step's JSON path
// ("level.json: steps[3].label: expected a string").
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine::app {

struct AuthoringStep {
    enum class Op { Frames, Transform, Field, CopyPosition, Button, Call, Load, KeepFile };

    Op op = Op::Frames;
    std::string opName;  // as written, for messages
    std::string where;   // "steps[3]"

    int frames = 1;                                 // frames
    std::string scene;                              // load
    std::string entity;                             // transform, field, button, call
    std::string component;                          // field, button, call
    std::string field;                              // field
    nlohmann::json value;                           // field
    std::optional<Vec3> position, rotation, scale;  // transform
    bool world = false;                             // transform
    std::string from, to;                           // copyPosition, keepFile
    bool saveToScene = true;                        // false: the played scene only
    std::string label;                              // button
    std::string method;                             // call
    nlohmann::json argument;                        // call; null when none
};

struct AuthoringScript {
    std::string file;  // the script's file name, for messages
    std::string scene;
    bool pixels = false;
    std::vector<AuthoringStep> steps;

    static Result<AuthoringScript> Load(const std::filesystem::path& path);
    // `sourceName` stands for the file in messages.
    static Result<AuthoringScript> Parse(std::string_view text, std::string sourceName);
};

}  // namespace engine::app
