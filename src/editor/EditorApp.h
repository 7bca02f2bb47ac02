#pragma once
// The editor's window: Dear ImGui panels over an EditorSession. A toolbar
// (play/stop, save, undo, redo, the frame rate), the hierarchy, the
// inspector (every reflected field of every component, add and remove
// components, the classes' inspector buttons), the scene view (the main
// camera's image; a click selects, a drag moves the selection in the
// camera's plane), the asset browser (assets, templates, clips, sequences,
// and the classes' asset-menu entries) and the log.
//
// Valid from construction (the host initialised, its first scene loaded)
// until destruction; the window and the host outlive it.
#include <filesystem>
#include <memory>
#include <string>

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
