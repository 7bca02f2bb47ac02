#pragma once
// What the editor edits, without any panel: the open scene, the selection,
// the undo history, play and stop, and saving. The panels (EditorApp) and
// the tests drive it through the same calls.
//
// Every edit is a step holding the scene's description before and after it
// (the loader's format, as the scene writer gives it) and, for each data
// asset it changed, every field before and after. Undo and redo rebuild the
// scene from the description and put the asset fields back, so fields,
// hierarchy, transforms and buttons' asset writes all undo the same way. The
// scene's entities are rebuilt by an undo, so the selection is kept as a
// path of sibling indices and found again afterwards.
//
// An edit that throws is taken back: the scene and the assets are restored
// to what they were before it and the error goes to the log. Saving writes
// the scene and every changed asset through the AssetWriter; a file that
// cannot be written is logged and stays marked unsaved.
//
// Posing (ScenePosing.h). While a pose is on, the live scene carries
// simulated state (bones the IK bent, bodies the physics moved) that is no
// part of the scene. The session then keeps the scene's description as it
// stood when the pose began; an edit made while posing is laid onto that
// description as the difference it made to the live scene (fields,
// transforms, names, activity, what buttons change), while an edit of the
// hierarchy (create, instantiate, delete, reparent, add or remove a
// component) ends the pose first. Saving, the dirty flag and the history
// read that description only, so no simulated state reaches content.
// EndPose rebuilds the live scene from it; Play, Open and an undo or redo
// that changes the scene end the pose too, while one that changes data
// assets only (a recording) keeps it.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace engine {
class Component;
class Entity;
class Object;
class Scene;
class SceneManager;
class Transform;
}  // namespace engine

namespace engine::content {
class ContentLibrary;
class DataAsset;
}  // namespace engine::content

namespace engine::reflect {
struct ButtonInfo;
struct ClassInfo;
}  // namespace engine::reflect

namespace editor {

class EditorSession {
  public:
    EditorSession(engine::content::ContentLibrary& library, engine::SceneManager& scenes);

    // Loads `path` (a content path) as the scene being edited; the history
    // starts empty. False (logged) when it does not load; the old scene stays.
    bool Open(const std::string& path);
    // Takes the scene already loaded (the host's first scene) as the open one.
    void Adopt(const std::string& path);
    engine::Scene* GetScene() const;
    const std::string& ScenePath() const { return scenePath_; }

    engine::Entity* Selected() const;
    void Select(engine::Entity* entity);

    // One edit: `change` runs, then the step is kept if the scene or an asset
    // changed. False when it threw (everything then restored and logged).
    // While posing, `change` must leave the hierarchy's shape alone.
    bool Edit(const std::string& label, const std::function<void()>& change);

    // One gesture, one step: the edits made between BeginGesture and
    // EndGesture (a number dragged over many frames) merge into a single
    // step from the state before the first to the state after the last; a
    // gesture that ends where it began leaves no step.
    void BeginGesture();
    void EndGesture();
    bool InGesture() const { return gesture_; }

    // The edits the panels make, each one step.
    bool SetField(engine::Object& target, const std::string& field, const nlohmann::json& value);
    engine::Entity* CreateEntity(const std::string& name, engine::Transform* parent);
    engine::Entity* Instantiate(const std::string& templatePath, engine::Transform* parent);
    bool Delete(engine::Entity* entity);
    bool Rename(engine::Entity* entity, const std::string& name);
    bool SetActive(engine::Entity* entity, bool active);
    // Moves `entity` under `parent` (null: a root) at `index` among its siblings.
    bool Reparent(engine::Entity* entity, engine::Transform* parent, int index);
    bool AddComponent(engine::Entity* entity, const engine::reflect::ClassInfo& info);
    bool RemoveComponent(engine::Component* component);
    bool MoveTo(engine::Entity* entity, const nlohmann::json& localPosition);
    // Local Euler angles in degrees (z, then x, then y) and local scale.
    bool RotateTo(engine::Entity* entity, const engine::Vec3& localEuler);
    bool ScaleTo(engine::Entity* entity, const engine::Vec3& localScale);
    // Runs an inspector button on `target`; what it writes into data assets
    // becomes part of the step.
    bool RunButton(engine::Object& target, const engine::reflect::ButtonInfo& button);
    // A new data asset of `info` in `folder`, named after the class's
    // default name (numbered when taken); its content path, or an error.
    engine::Result<std::string> CreateAsset(const engine::reflect::ClassInfo& info,
                                            const std::string& folder);

    bool CanUndo() const { return !playing_ && cursor_ > 0; }
    bool CanRedo() const { return !playing_ && cursor_ < history_.size(); }
    bool Undo();
    bool Redo();
    const std::string& UndoLabel() const;

    // See Posing above. BeginPose does nothing while playing or posing.
    void BeginPose();
    void EndPose();
    bool Posing() const { return posing_; }

    // Play runs the scene as the game does (the caller steps the runtime);
    // Stop puts back the scene and the assets as they were before Play.
    void Play();
    void Stop();
    bool Playing() const { return playing_; }

    // Unsaved changes: the scene differs from what was last opened or saved,
    // or an asset was changed by an edit and not yet written.
    bool Dirty() const { return playing_ ? dirtyBeforePlay_ : sceneDirty_ || assetsDirty_; }
    // Writes the scene and every changed asset; false when any write failed
    // (logged; what failed stays unsaved).
    bool Save();

  private:
    struct Step {
        std::string label;
        nlohmann::json sceneBefore, sceneAfter;
        std::map<std::string, nlohmann::json> assetsBefore, assetsAfter;  // by asset path
        std::vector<int> selectionBefore, selectionAfter;
    };
    enum class Shape { Kept, Changed };
    bool Change(const std::string& label, Shape shape, const std::function<void()>& change);
    // The live scene as the loader's format describes it.
    nlohmann::json Describe() const;
    // The scene without simulated state: the live one unless posing.
    nlohmann::json Authored() const { return posing_ ? authored_ : Describe(); }
    void MergeIntoGestureStep(Step& step);
    // Ends a pose before an edit of the hierarchy; the entities are found
    // again in the rebuilt scene (null when gone).
    void EndPoseFor(std::initializer_list<engine::Entity**> entities);
    std::map<std::string, nlohmann::json> AssetFields() const;
    bool Rebuild(const nlohmann::json& description);
    void PutAssets(const std::map<std::string, nlohmann::json>& fields);
    // Edit mode changes the scene through the session alone, so what is
    // unsaved is worked out after each change, not at every frame's ask.
    void RefreshDirty();
    std::vector<int> PathOf(engine::Entity* entity) const;
    engine::Entity* Find(const std::vector<int>& path) const;

    engine::content::ContentLibrary& library_;
    engine::SceneManager& scenes_;
    std::string scenePath_;
    std::vector<int> selection_;
    std::vector<Step> history_;
    size_t cursor_ = 0;         // steps before it are done
    nlohmann::json saved_;      // the scene as last opened or saved
    bool assetsDirty_ = false;  // refreshed after every step, undo, redo and save
    bool sceneDirty_ = false;   // likewise
    bool dirtyBeforePlay_ = false;
    bool playing_ = false;
    nlohmann::json playScene_;
    std::map<std::string, nlohmann::json> playAssets_;
    bool posing_ = false;
    nlohmann::json authored_;  // while posing
    bool gesture_ = false;
    size_t gestureStep_ = SIZE_MAX;  // the history step the open gesture made
};

}  // namespace editor
