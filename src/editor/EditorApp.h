#pragma once
// The editor's window: Dear ImGui panels over an EditorSession. A toolbar
// (play/stop, save, undo, redo, the frame rate), the hierarchy, the
// inspector (every reflected field of every component, add and remove
// components, the classes' inspector buttons), the scene view, the asset
// browser (assets, templates, clips, sequences, and the classes' asset-menu
// entries) and the log.
//
// The scene view shows the main camera's image at the view's size. In edit
// mode a press on a pose handle (a rope, a limb's IK goal: ScenePosing.h)
// poses the figure as a player would, and the pose runs on (physics, IK)
// until "Reset pose"; any other press selects what is under it (the
// hierarchy opens to it) and a drag moves it in the camera's plane, as does
// a Shift+drag on a handle. While playing, presses on the view reach the
// game in the game's screen pixels, and nowhere else. Editing widgets make
// one undo step per press or per spell of typing.
//
// Valid from construction (the host initialised, its first scene loaded)
// until destruction; the window and the host outlive it.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine::app {
class Host;
class Window;
}  // namespace engine::app

namespace editor {

class EditorSession;

class EditorApp {
  public:
    EditorApp(engine::app::Host& host, engine::app::Window& window, const std::string& scenePath);
    ~EditorApp();
    EditorApp(const EditorApp&) = delete;
    EditorApp& operator=(const EditorApp&) = delete;

    // One editor frame: events, the scene (stepped while playing), the
    // panels, present.
    void Frame();
    // The window was asked to close and nothing unsaved holds it open.
    bool Done() const;
    EditorSession& Session();
    // Writes the whole editor window as a PNG at frame `frame` (from 1).
    void RequestScreenshot(std::filesystem::path path, int64_t frame);
    bool ScreenshotDone() const;
    // The scene view's image in window pixels (top-left origin), valid after
    // the first frame; for scripted pointer input.
    void SceneViewRect(float& x, float& y, float& width, float& height) const;
    // The window point (pixels, top-left origin) where the scene view shows
    // a point of the game's screen (pixels, bottom-left origin): where a
    // press lands on that point, in edit mode and in play alike.
    engine::Vec2 WindowPointOf(engine::Vec2 gamePoint) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// `limber --editor`: loads the host's first scene (`scenePath`, or the
// build list's first when empty) and runs the editor in `window` until it
// is closed or `frames` have run (negative: no limit). Returns the exit code.
int RunEditor(engine::app::Host& host, engine::app::Window& window, const std::string& scenePath,
              int64_t frames, const std::filesystem::path& screenshot, int64_t screenshotFrame);

}  // namespace editor
