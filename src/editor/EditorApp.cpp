/*
 * Runs the editor inside the game's window: a frame pumps events, steps the game or a pose,
 * renders the scene to an image, lays out fixed ImGui panels around it and presents. OnEvent sees
 * window events first; it keeps the pointer state for the panels and, during play, passes presses
 * in the scene view to the game's input. Panels make their edits through EditorSession, grouped
 * into gestures. SceneView sets the view rectangle and game size that event mapping and the next
 * render use. RunEditor repeats Frame until the app is done, a stop signal comes or the frame
 * count runs out.
 */
#include "editor/EditorApp.h"

// libepoxy before anything that could pull in another GL header.
#include <epoxy/gl.h>

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cfloat>
#include <deque>
#include <mutex>
#include <vector>

#include "editor/EditorSession.h"
#include "editor/ScenePicking.h"
#include "editor/ScenePosing.h"
#include "engine/app/Host.h"
#include "engine/app/StopSignal.h"
#include "engine/app/Window.h"
#include "engine/content/AssetWriter.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/SceneWriter.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/UiRenderer.h"

namespace editor {
namespace {

using nlohmann::json;
namespace content = engine::content;
namespace reflect = engine::reflect;

// The log panel's lines; the log may be written from any thread.
class PanelSink final : public engine::LogSink {
  public:
    // Keeps its own copy of the text, as a string_view does not own it, and drops the oldest line
    // past 500 so that the panel's cost stays bounded.
    void Write(engine::LogLevel level, std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({level, std::string(line)});
        if (lines_.size() > 500)
            lines_.pop_front();
    }
    // Returns a copy, so the panel draws without holding the lock and other threads can go on
    // logging meanwhile.
    std::vector<engine::LogEntry> Lines() const {
        std::lock_guard lock(mutex_);
        return {lines_.begin(), lines_.end()};
    }

  private:
    mutable std::mutex mutex_;
    std::deque<engine::LogEntry> lines_;
};

// References as the inspector shows and sets them: the ids of the scene
// file, asset and template paths, as ApplyFields reads them back.
class InspectorRefs final : public reflect::SaveContext {
  public:
    explicit InspectorRefs(content::ContentLibrary& library) : library_(library) {}
    json RefTo(const engine::Object* object) override {
        // Null and dead objects both show as no reference, so the inspector never follows an
        // object that has gone.
        if (!object || !object->IsAlive())
            return nullptr;
        // The second cast splits templates from other assets, because each kind is stored under a
        // key of its own.
        if (const auto* asset = dynamic_cast<const content::DataAsset*>(object))
            return json{
                {dynamic_cast<const content::EntityTemplate*>(asset) ? "template" : "asset", asset->Path()}};
        const auto* component = dynamic_cast<const engine::Component*>(object);
        const auto* entity = component ? component->GetEntity() : dynamic_cast<const engine::Entity*>(object);
        if (!entity)
            return nullptr;
        const std::string id = library_.ContentId(*entity);
        // Without a content id there is nothing to point to in the scene file, so the entity's
        // name stands in behind a '#'.
        if (id.empty())
            return json{{"ref", fmt::format("#{}", entity->Name())}};
        json out{{"ref", id}};
        if (component) {
            if (const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(*component))
                out["component"] = info->name;
        }
        return out;
    }

  private:
    content::ContentLibrary& library_;
};

// Turns a reference into the text of its combo box: ref "e12" with component "Camera" reads "e12
// (Camera)". On a value that is not an object contains() is false, so a bare number falls through
// to its JSON text.
std::string Label(const json& value) {
    if (value.is_null())
        return "(none)";
    if (value.contains("asset"))
        return value["asset"].get<std::string>();
    if (value.contains("template"))
        return value["template"].get<std::string>();
    if (value.contains("ref"))
        return value.contains("component") ? fmt::format("{} ({})", value["ref"].get<std::string>(),
                                                         value["component"].get<std::string>())
                                           : value["ref"].get<std::string>();
    return value.dump();
}

}  // namespace

// Holds the editor's state and draws its panels. The host, window and library are references and
// must outlive it. The GL and ImGui objects it uses are released in ~EditorApp, since they have to
// go in a fixed order.
struct EditorApp::Impl {
    engine::app::Host& host;
    engine::app::Window& window;
    content::ContentLibrary& library;
    EditorSession session;
    std::unique_ptr<engine::RenderPipeline> pipeline = std::make_unique<engine::RenderPipeline>();
    std::shared_ptr<PanelSink> sink = std::make_shared<PanelSink>();
    ImGuiContext* imgui = nullptr;

    // The scene view's image, in the panels' units (window points), top-left
    // origin, and the game's screen it shows (pixels): the scene is drawn at
    // the view's size in the window's drawable pixels.
    float viewX = 0, viewY = 0, viewW = 1, viewH = 1;
    // SceneView keeps both at 1 or more, as it does viewW and viewH, because ToGame and
    // WindowPointOf divide by one pair or the other.
    int gameW = 1, gameH = 1;
    bool dragging = false;
    engine::Vec3 dragStart{0.f};
    ScenePoser poser;
    bool posing = false;  // a pose drag is under way
    // The hierarchy opens the selection's parents and scrolls to it in its
    // next draw (a pick in the scene view).
    bool revealSelection = false;
    // Whether the level's user interface is drawn into the scene view in
    // edit mode, and whether the pipeline draws it now.
    bool showMenus = true, menusDrawn = true;

    // The pointer as the window's events tell it: the panels read it from
    // here rather than from the window system's own state, so a window and
    // the offscreen driver (scripted events) behave alike.
    ImVec2 mouse{-FLT_MAX, -FLT_MAX};
    bool mouseDown = false, mousePressed = false;
    bool shift = false;
    // While playing: whether the game saw the pointer go down (its release
    // then always reaches it), and whether a popup covered the view at the
    // last frame's end.
    bool gameHeld = false;
    bool popupOpen = false;
    std::string renaming;
    std::vector<std::string> assetPaths, templatePaths;
    // closeAsked keeps the quit question alive from frame to frame; done ends RunEditor's loop.
    bool closeAsked = false, done = false;
    std::filesystem::path screenshotPath;
    // Compared for equality with the frame counter, which is 1 in the first frame, so -1 matches
    // none.
    int64_t screenshotFrame = -1;
    // True while nothing is requested, which keeps Frame from taking a picture; RequestScreenshot
    // clears it.
    bool screenshotDone = true;
    int64_t frame = 0;
    // A smoothed rate and the time of the last frame; -1 means there has been none, so the first
    // frame has no elapsed time.
    double fps = 0, lastFrame = -1;
    // Point sampling (see PointSampling), made on first use: the font
    // texture's filter as last set, and a sampler for the scene image.
    ImTextureID fontTexture = nullptr;
    bool fontPointSampled = false;
    GLuint imageSampler = 0;
    // What the window is cleared to under the panels.
    ImVec4 clearColor{0.1f, 0.1f, 0.11f, 1};

    Impl(engine::app::Host& h, engine::app::Window& w)
        : host(h), window(w), library(h.Content()), session(h.Content(), h.GetRuntime().Scenes()) {}

    // A window point (panels' units) as a point of the game's screen
    // (pixels, origin bottom left).
    engine::Vec2 ToGame(float x, float y) const {
        // Scales and also turns the vertical axis over. With a 400 x 300 view at (280, 34) and an
        // 800 x 600 game, the window point (380, 84) gives x = 100 * 2 = 200 and y = 600 - 50 * 2
        // = 500.
        const float sx = static_cast<float>(gameW) / viewW, sy = static_cast<float>(gameH) / viewH;
        return {(x - viewX) * sx, static_cast<float>(gameH) - (y - viewY) * sy};
    }
    bool InView(float x, float y) const {
        // Half open: the left and top edges are inside, the right and bottom are not, so a point
        // on the right edge belongs to the neighbouring panel.
        return x >= viewX && y >= viewY && x < viewX + viewW && y < viewY + viewH;
    }

    // Sees every window event first (see Window::SetEventFilter).
    bool OnEvent(const SDL_Event& event) {
        // ImGui gets the event in every mode, even when the game will get it too. Its pointer is
        // set again in Frame from the fields kept below.
        ImGui_ImplSDL2_ProcessEvent(&event);
        switch (event.type) {
            case SDL_MOUSEMOTION:
                mouse = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                mouse = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                if (event.button.button == SDL_BUTTON_LEFT) {
                    mouseDown = event.type == SDL_MOUSEBUTTONDOWN;
                    // Latched rather than assigned: a release later in the same pump clears
                    // mouseDown but must leave this set, or a quick click would be lost. Frame
                    // clears it once it has been read.
                    mousePressed |= mouseDown;
                }
                break;
            case SDL_WINDOWEVENT:
                // With the button held the last point is kept, so a drag may leave the window.
                // Otherwise the pointer is put out of reach and nothing stays hovered.
                if (event.window.event == SDL_WINDOWEVENT_LEAVE && !mouseDown)
                    mouse = ImVec2(-FLT_MAX, -FLT_MAX);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (event.key.keysym.sym == SDLK_LSHIFT || event.key.keysym.sym == SDLK_RSHIFT)
                    shift = event.type == SDL_KEYDOWN;
                break;
            default:
                break;
        }
        // Outside play no event is claimed and the game gets no pointer from here.
        if (!session.Playing())
            return false;
        // Playing: the pointer reaches the game only through the scene view,
        // in the game's screen pixels. Touches arrive as the mouse events
        // the window system makes of them.
        switch (event.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && !gameHeld && !popupOpen &&
                    InView(mouse.x, mouse.y)) {
                    // From here the press belongs to the game: moves outside the view and the
                    // release go to it even if a popup opens meanwhile.
                    gameHeld = true;
                    const engine::Vec2 p = ToGame(mouse.x, mouse.y);
                    host.Input().OnPointerDown(p.x, p.y);
                }
                return true;
            case SDL_MOUSEMOTION:
                // Without a held press, moves count only over the uncovered view, which gives the
                // game its hover. With one, they all count and are clamped to the edge.
                if (gameHeld || (!popupOpen && InView(mouse.x, mouse.y))) {
                    const engine::Vec2 p = ClampToGame(ToGame(mouse.x, mouse.y));
                    host.Input().OnPointerMove(p.x, p.y);
                }
                return true;
            case SDL_MOUSEBUTTONUP:
                // Forwards a release only if the game saw the press, so a click that began on a
                // panel does not reach it as a lone release.
                if (event.button.button == SDL_BUTTON_LEFT && gameHeld) {
                    gameHeld = false;
                    const engine::Vec2 p = ClampToGame(ToGame(mouse.x, mouse.y));
                    host.Input().OnPointerUp(p.x, p.y);
                }
                return true;
            // Claimed without further effect, because the same touch also comes as mouse events
            // and would otherwise count twice.
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                return true;
            default:
                return false;
        }
    }
    // A finger cannot leave the phone's screen: a drag that leaves the view
    // goes on along its edge.
    engine::Vec2 ClampToGame(engine::Vec2 p) const {
        // In an 800 x 600 game the point (900, -20) becomes (800, 0).
        return {std::clamp(p.x, 0.f, static_cast<float>(gameW)),
                std::clamp(p.y, 0.f, static_cast<float>(gameH))};
    }
    void StopPlaying() {
        // Ends a press that is still held before the session stops; otherwise gameHeld would carry
        // over into the next play.
        if (gameHeld) {
            host.Input().OnPointerUp();
            gameHeld = false;
        }
        session.Stop();
    }

    // Rebuilds the two path lists that the Assets panel and the reference pickers show, so it has
    // to run again when files are added. Scenes are left out, and so are files directly in the
    // root: "templates/rope.json" goes to the templates, "assets/a.json" to the assets,
    // "settings.json" to neither.
    void ListFiles() {
        assetPaths.clear();
        templatePaths.clear();
        std::error_code ec;
        const auto& root = library.Root();
        // An error from opening or advancing the walk ends the loop, and the paths found until
        // then are kept.
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".json")
                continue;
            const std::string path = it->path().lexically_relative(root).generic_string();
            // Searching backwards from position 0 can match only at the front, so this tests for a
            // prefix.
            if (path.rfind("templates/", 0) == 0)
                templatePaths.push_back(path);
            else if (path.rfind("scenes/", 0) != 0 && path.find('/') != std::string::npos)
                assetPaths.push_back(path);
        }
        std::sort(assetPaths.begin(), assetPaths.end());
        std::sort(templatePaths.begin(), templatePaths.end());
    }

    void Toolbar(float width) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width, 34));
        ImGui::Begin(
            "##toolbar", nullptr,
            ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        if (ImGui::Button(session.Playing() ? "Stop" : "Play")) {
            // The hold is released before the session changes mode, so that no pose drag carries
            // over into play or out of it.
            EndPoseDrag();
            session.Playing() ? StopPlaying() : session.Play();
        }
        ImGui::SameLine();
        // Disabled scopes nest. This one covers Pose, Save, Undo and Redo during play, and the
        // inner pairs add the conditions for Undo and Redo. The second EndDisabled after Redo
        // closes it; leaving it out would grey the rest of the toolbar.
        ImGui::BeginDisabled(session.Playing());
        if (ImGui::Button(session.Posing() ? "Reset pose" : "Pose")) {
            EndPoseDrag();
            // Clears in both directions, so a new pose starts without the pins of the last one.
            poser.Clear();
            session.Posing() ? session.EndPose() : session.BeginPose();
        }
        ImGui::SameLine();
        if (ImGui::Button("Save"))
            session.Save();
        ImGui::SameLine();
        ImGui::BeginDisabled(!session.CanUndo());
        if (ImGui::Button("Undo"))
            session.Undo();
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::BeginDisabled(!session.CanRedo());
        if (ImGui::Button("Redo"))
            session.Redo();
        ImGui::EndDisabled();
        ImGui::EndDisabled();
        ImGui::SameLine();
        ImGui::Checkbox("Menus", &showMenus);
        ImGui::SameLine();
        ImGui::Text("   %s%s   %s   %.0f fps", session.ScenePath().c_str(), session.Dirty() ? " *" : "",
                    session.Playing()  ? "playing"
                    : session.Posing() ? "posing (the pose is not saved)"
                                       : "editing",
                    fps);
        ImGui::End();
    }

    // Draws one row and, when the row is open, calls itself for the children. While a selection is
    // being revealed, each of its ancestors is forced open on the way down, so the selected row is
    // reached and scrolled to in a single pass.
    void HierarchyNode(engine::Entity* e, engine::Entity* selected) {
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (e->GetTransform().Children().empty())
            flags |= ImGuiTreeNodeFlags_Leaf;
        if (selected == e)
            flags |= ImGuiTreeNodeFlags_Selected;
        if (revealSelection && selected && selected != e &&
            selected->GetTransform().IsChildOf(&e->GetTransform()))
            ImGui::SetNextItemOpen(true);
        // The grey covers this row alone: it is popped before the children are drawn. ActiveSelf
        // must give the same answer at both tests, or the style stack is left unbalanced.
        if (!e->ActiveSelf())
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
        // The instance id as ImGui id keeps rows with equal names apart and lets a row stay open
        // when its entity is renamed.
        const bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<intptr_t>(e->InstanceId())),
                                            flags, "%s", e->Name().c_str());
        if (revealSelection && selected == e)
            ImGui::SetScrollHereY(0.5f);
        if (!e->ActiveSelf())
            ImGui::PopStyleColor();
        // A click on the arrow folds or unfolds the row and leaves the selection alone.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen())
            session.Select(e);
        if (open) {
            const auto children = e->GetTransform().Children();
            for (engine::Transform* child : children)
                HierarchyNode(child->GetEntity(), selected);
            ImGui::TreePop();
        }
    }

    void Hierarchy(float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::Begin("Hierarchy", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
        engine::Entity* selected = session.Selected();
        // The new entity goes under the selected one, or among the roots when nothing is selected.
        if (ImGui::SmallButton("+ Entity"))
            session.CreateEntity("Entity", selected ? &selected->GetTransform() : nullptr);
        ImGui::SameLine();
        ImGui::BeginDisabled(!selected);
        if (ImGui::SmallButton("Delete"))
            session.Delete(selected);
        ImGui::SameLine();
        // Reparenting to the present parent only changes the place among the siblings. Index 3
        // becomes 2, and index 0 stays 0.
        if (ImGui::SmallButton("Up") && selected)
            session.Reparent(selected, selected->GetTransform().Parent(),
                             std::max(0, selected->GetTransform().GetSiblingIndex() - 1));
        ImGui::SameLine();
        if (ImGui::SmallButton("Down") && selected)
            session.Reparent(selected, selected->GetTransform().Parent(),
                             selected->GetTransform().GetSiblingIndex() + 1);
        ImGui::SameLine();
        // A null parent means the root level, and the number of roots as index asks for the place
        // after the last one.
        if (ImGui::SmallButton("Unparent") && selected)
            session.Reparent(selected, nullptr, static_cast<int>(session.GetScene()->RootEntities().size()));
        ImGui::EndDisabled();
        ImGui::Separator();
        if (engine::Scene* scene = session.GetScene()) {
            const auto roots = scene->RootEntities();
            // The selection is read again for each root, because the buttons above or a click in
            // an earlier row may have changed it since `selected` was taken.
            for (engine::Entity* root : roots)
                HierarchyNode(root, session.Selected());
        }
        // Cleared after one full pass. Left set, it would reopen the parents and pull the scroll
        // back in every frame.
        revealSelection = false;
        ImGui::End();
    }

    // Edits `value` in place; true when the user changed it.
    bool EditValue(const char* label, json& value, const reflect::FieldInfo* field) {
        // References are tried first, then enums, then the JSON type of the value decides the
        // widget. A null `field` means an element inside an array or object, which has no declared
        // kind and is judged by its value alone.
        bool changed = false;
        const reflect::FieldKind kind = field ? field->kind : reflect::FieldKind::Custom;
        // The second half finds references nested in arrays and objects by their keys, since no
        // FieldInfo comes with those.
        if (kind == reflect::FieldKind::ObjectRef ||
            (value.is_object() &&
             (value.contains("ref") || value.contains("asset") || value.contains("template")))) {
            if (ImGui::BeginCombo(label, Label(value).c_str())) {
                if (ImGui::Selectable("(none)")) {
                    value = nullptr;
                    changed = true;
                }
                for (const std::string& path : assetPaths) {
                    if (ImGui::Selectable(path.c_str())) {
                        value = json{{"asset", path}};
                        changed = true;
                    }
                }
                for (const std::string& path : templatePaths) {
                    if (ImGui::Selectable(path.c_str())) {
                        value = json{{"template", path}};
                        changed = true;
                    }
                }
                if (engine::Scene* scene = session.GetScene()) {
                    // Walks the entity tree with an explicit stack, so later roots and children
                    // are listed before earlier ones. Entities without a content id are left out,
                    // as a reference to the scene is written by id.
                    std::vector<engine::Entity*> stack(scene->RootEntities().begin(),
                                                       scene->RootEntities().end());
                    while (!stack.empty()) {
                        engine::Entity* e = stack.back();
                        stack.pop_back();
                        const std::string id = library.ContentId(*e);
                        if (!id.empty() && ImGui::Selectable(("#" + id).c_str())) {
                            value = json{{"ref", id}};
                            changed = true;
                        }
                        for (engine::Transform* c : e->GetTransform().Children())
                            stack.push_back(c->GetEntity());
                    }
                }
                ImGui::EndCombo();
            }
            return changed;
        }
        // `field` cannot be null once this kind matches, because a null one gives Custom. An enum
        // without names, or whose value is not text, goes on to the plain widgets.
        if (kind == reflect::FieldKind::Enum && field->enumNames && value.is_string()) {
            const std::string current = value.get<std::string>();
            if (ImGui::BeginCombo(label, current.c_str())) {
                for (const auto& [name, number] : *field->enumNames) {
                    // Choosing the entry that is already set reports no change, so no edit is made
                    // for it.
                    if (ImGui::Selectable(name.c_str(), name == current) && name != current) {
                        value = name;
                        changed = true;
                    }
                }
                ImGui::EndCombo();
            }
            return changed;
        }
        // The tests go from narrow to wide: is_number is also true for integers, so if it came
        // first they would get the float drag and be stored as floats.
        if (value.is_boolean()) {
            bool v = value.get<bool>();
            if (ImGui::Checkbox(label, &v)) {
                value = v;
                changed = true;
            }
        } else if (value.is_number_integer()) {
            int v = value.get<int>();
            if (ImGui::InputInt(label, &v)) {
                value = v;
                changed = true;
            }
        } else if (value.is_number()) {
            float v = value.get<float>();
            if (ImGui::DragFloat(label, &v, 0.01f)) {
                value = v;
                changed = true;
            }
        } else if (value.is_string()) {
            std::string text = value.get<std::string>();
            // A colour needs at least the 7 characters of "#rrggbb"; anything shorter is edited as
            // plain text.
            const bool colour = kind == reflect::FieldKind::Color && text.size() >= 7 && text[0] == '#';
            if (colour) {
                // Alpha starts at 255 and sscanf leaves it there when the text has six digits, so
                // "#ff8000" gives 255, 128, 0, 255.
                unsigned r = 0, g = 0, b = 0, a = 255;
                std::sscanf(text.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a);
                float c[4] = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
                if (ImGui::ColorEdit4(label, c)) {
                    // Adding 0.5 before the cut rounds to the nearest step: 0.5 * 255 + 0.5 is
                    // 128, written "80". Alpha is added only below 1, so an opaque colour keeps
                    // its short form.
                    value = fmt::format("#{:02x}{:02x}{:02x}{}", int(c[0] * 255 + 0.5f),
                                        int(c[1] * 255 + 0.5f), int(c[2] * 255 + 0.5f),
                                        c[3] < 1.f ? fmt::format("{:02x}", int(c[3] * 255 + 0.5f)) : "");
                    changed = true;
                }
            } else {
                char buffer[256];
                std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
                // The box returns true on Enter rather than at each key, so typing a word makes
                // one edit.
                if (ImGui::InputText(label, buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue)) {
                    value = std::string(buffer);
                    changed = true;
                }
            }
        } else if (value.is_array() && !value.empty() && value.size() <= 4 &&
                   std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); }) &&
                   kind != reflect::FieldKind::Sequence) {
            // Up to four plain numbers share one row. A field of kind Sequence does not come here
            // even when it is short, because it needs the list below to add, remove and move
            // elements.
            float v[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < value.size(); ++i)
                v[i] = value[i].get<float>();
            const int n = static_cast<int>(value.size());
            const bool edited = kind == reflect::FieldKind::Color ? ImGui::ColorEdit4(label, v)
                                : n == 2                          ? ImGui::DragFloat2(label, v, 0.01f)
                                : n == 3                          ? ImGui::DragFloat3(label, v, 0.01f)
                                                                  : ImGui::DragFloat4(label, v, 0.01f);
            if (edited) {
                // Writes back just the numbers that were there, so the array keeps its length: a
                // colour of three stays without alpha.
                for (int i = 0; i < n; ++i)
                    value[i] = v[i];
                changed = true;
            }
        } else if (value.is_array()) {
            if (ImGui::TreeNode(label, "%s [%zu]", label, value.size())) {
                // The buttons only note an index. Erasing or swapping waits until after the loop,
                // since it would shift elements that are still to be drawn.
                int remove = -1, up = -1;
                for (size_t i = 0; i < value.size(); ++i) {
                    // All rows have the same button labels, so the row index is what tells ImGui
                    // which row was clicked.
                    ImGui::PushID(static_cast<int>(i));
                    if (ImGui::SmallButton("x"))
                        remove = static_cast<int>(i);
                    ImGui::SameLine();
                    if (ImGui::SmallButton("^"))
                        up = static_cast<int>(i);
                    ImGui::SameLine();
                    changed |= EditValue(fmt::format("[{}]", i).c_str(), value[i], nullptr);
                    ImGui::PopID();
                }
                if (ImGui::SmallButton("+ Add")) {
                    // A copy of the last element gives the new one a shape that can be edited; an
                    // empty array has none to copy and gets null.
                    value.push_back(value.empty() ? json() : value.back());
                    changed = true;
                }
                if (remove >= 0) {
                    value.erase(value.begin() + remove);
                    changed = true;
                }
                // Element 0 has nothing above it, hence the test for more than 0 where the removal
                // accepts 0.
                if (up > 0) {
                    std::swap(value[up], value[up - 1]);
                    changed = true;
                }
                ImGui::TreePop();
            }
        } else if (value.is_object()) {
            if (ImGui::TreeNode(label)) {
                // Edits change the values in place and add no keys, so the iteration stays valid.
                for (auto it = value.begin(); it != value.end(); ++it)
                    changed |= EditValue(it.key().c_str(), it.value(), nullptr);
                ImGui::TreePop();
            }
        } else {
            ImGui::TextDisabled("%s: (none)", label);
        }
        return changed;
    }

    // Shows an object's fields as JSON and hands each change to the session by field name, without
    // touching the object itself. ForEachLevel covers the fields of the base classes as well as
    // its own.
    void ObjectFields(engine::Object& object, const reflect::ClassInfo& info) {
        InspectorRefs refs(library);
        info.ForEachLevel([&](const reflect::ClassInfo& level) {
            for (const reflect::FieldInfo& f : level.fields) {
                // Made anew in each frame, so the widget shows what the object holds now,
                // including the result of an undo.
                json value = content::WriteField(object, info, f.name, refs);
                if (EditValue(f.name.c_str(), value, &f))
                    session.SetField(object, f.name, value);
            }
        });
        // Goes from the class up to its bases, so inherited buttons come after its own.
        for (const reflect::ClassInfo* level = &info; level; level = level->Base()) {
            for (const reflect::ButtonInfo& button : level->buttons) {
                if (ImGui::Button(button.label.c_str()))
                    session.RunButton(object, button);
            }
        }
    }

    void Inspector(float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::Begin("Inspector", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
        engine::Entity* e = session.Selected();
        if (!e) {
            ImGui::TextDisabled("Nothing selected");
            // ImGui wants an End for every Begin, so the early way out has to call it as well.
            ImGui::End();
            return;
        }
        bool active = e->ActiveSelf();
        // The text after ## is an id only, so the box has no visible label and the name field
        // follows it directly.
        if (ImGui::Checkbox("##active", &active))
            session.SetActive(e, active);
        ImGui::SameLine();
        char name[128];
        std::snprintf(name, sizeof name, "%s", e->Name().c_str());
        if (ImGui::InputText("##name", name, sizeof name, ImGuiInputTextFlags_EnterReturnsTrue))
            session.Rename(e, name);
        engine::Transform& t = e->GetTransform();
        if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) {
            engine::Vec3 p = t.LocalPosition();
            // DragFloat3 edits three floats in a row starting at the address it is given, so it
            // relies on x, y and z lying next to each other in Vec3. The scale and rotation rows
            // do the same.
            if (ImGui::DragFloat3("position", &p.x, 0.01f))
                session.MoveTo(e, json::array({p.x, p.y, p.z}));
            // The angles are worked out from the stored rotation in each frame, so a drag starts
            // from the triple ToEuler returns, which may differ from the numbers entered before.
            engine::Vec3 euler = engine::math::ToEuler(t.LocalRotation());
            if (ImGui::DragFloat3("rotation", &euler.x, 0.5f))
                session.RotateTo(e, euler);
            engine::Vec3 s = t.LocalScale();
            if (ImGui::DragFloat3("scale", &s.x, 0.01f))
                session.ScaleTo(e, s);
        }
        // Every component's buttons first, as well as under the component: on
        // a level's system entity the recording buttons would otherwise sit
        // below a dozen components.
        bool anyButtons = false;
        // Base classes count too. An unregistered component has no class info, so the inner loop
        // ends at once for it.
        for (const auto& c : e->Components())
            for (const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(*c); info;
                 info = info->Base())
                anyButtons |= !info->buttons.empty();
        if (anyButtons && ImGui::CollapsingHeader("Buttons", ImGuiTreeNodeFlags_DefaultOpen)) {
            ImGui::PushID("buttons");  // apart from the same buttons under their components
            for (const auto& c : e->Components()) {
                const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(*c);
                bool first = true;
                // Two components of one class have the same button labels; the component's address
                // keeps them apart.
                ImGui::PushID(c.get());
                for (const reflect::ClassInfo* level = info; level; level = level->Base()) {
                    for (const reflect::ButtonInfo& button : level->buttons) {
                        // The class name is printed before the first button only, so a component
                        // without buttons leaves no row. `info` is not null here, because the loop
                        // over the levels started from it.
                        if (first)
                            ImGui::TextDisabled("%s", info->name.c_str());
                        first = false;
                        ImGui::SameLine();
                        if (ImGui::SmallButton(button.label.c_str()))
                            session.RunButton(*c, button);
                    }
                }
                ImGui::PopID();
            }
            ImGui::PopID();
        }
        // The removal is put off until the loop is over, because it would change the component
        // list while it is being walked.
        engine::Component* removed = nullptr;
        for (const auto& c : e->Components()) {
            // The Transform has its own section above, and skipping it here also leaves it without
            // a remove button.
            if (c.get() == &t)
                continue;
            const reflect::ClassInfo* info = reflect::TypeRegistry::Instance().ClassOf(*c);
            ImGui::PushID(c.get());
            const bool open =
                ImGui::CollapsingHeader(info ? info->name.c_str() : "(unregistered)",
                                        ImGuiTreeNodeFlags_DefaultOpen | ImGuiTreeNodeFlags_AllowItemOverlap);
            // Puts the button on the header's own row, near the right edge. The header's
            // AllowItemOverlap flag lets the button take the click.
            ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 20);
            if (ImGui::SmallButton("x"))
                removed = c.get();
            // A component without class info still gets a header and can be removed, but there are
            // no fields to read.
            if (open && info)
                ObjectFields(*c, *info);
            ImGui::PopID();
        }
        if (removed)
            session.RemoveComponent(removed);
        if (ImGui::BeginCombo("##add", "Add component")) {
            for (const reflect::ClassInfo* info : reflect::TypeRegistry::Instance().All()) {
                // Classes without a create function are not offered, as there would be nothing to
                // make the component with.
                if (info->isComponent && info->create && ImGui::Selectable(info->name.c_str()))
                    session.AddComponent(e, *info);
            }
            ImGui::EndCombo();
        }
        ImGui::End();
    }

    void Assets(float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::Begin("Assets", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_MenuBar);
        if (ImGui::BeginMenuBar()) {
            if (ImGui::BeginMenu("Create")) {
                for (const reflect::ClassInfo* info : reflect::TypeRegistry::Instance().All()) {
                    // A class gets its entry here by having an assetMenu text, which is also the
                    // label shown.
                    if (!info->assetMenu.empty() && ImGui::MenuItem(info->assetMenu.c_str())) {
                        const engine::Result<std::string> made = session.CreateAsset(*info, "assets");
                        if (made)
                            engine::Log::Info(fmt::format("Editor: created {}", *made));
                        else
                            engine::Log::Error(fmt::format("Editor: {}", made.error()));
                        // Listed again whether or not the creation worked, so that this panel and
                        // the reference pickers match the folder.
                        ListFiles();
                    }
                }
                ImGui::EndMenu();
            }
            ImGui::EndMenuBar();
        }
        if (ImGui::TreeNodeEx("Templates", ImGuiTreeNodeFlags_DefaultOpen)) {
            for (const std::string& path : templatePaths) {
                // Every row's button is labelled "+", so the path serves as its id.
                ImGui::PushID(path.c_str());
                if (ImGui::SmallButton("+"))
                    session.Instantiate(path, nullptr);
                ImGui::SameLine();
                ImGui::TextUnformatted(path.c_str());
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
        if (ImGui::TreeNodeEx("Assets, clips, sequences", ImGuiTreeNodeFlags_DefaultOpen)) {
            for (const std::string& path : assetPaths)
                ImGui::TextUnformatted(path.c_str());
            ImGui::TreePop();
        }
        ImGui::End();
    }

    void LogPanel(float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::Begin("Log", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
        for (const engine::LogEntry& line : sink->Lines()) {
            const ImVec4 colour = line.level == engine::LogLevel::Error     ? ImVec4(1, 0.45f, 0.4f, 1)
                                  : line.level == engine::LogLevel::Warning ? ImVec4(1, 0.8f, 0.4f, 1)
                                                                            : ImVec4(0.85f, 0.85f, 0.85f, 1);
            ImGui::TextColored(colour, "%s", line.text.c_str());
        }
        // Follows new lines only while the view is at the bottom, so a reader who has scrolled up
        // stays where they are.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY())
            ImGui::SetScrollHereY(1.0f);
        ImGui::End();
    }

    // The panels draw at whole pixels, each thing at its own size: the
    // default font is a bitmap font placed on whole pixels, and the scene
    // image is shown one texel to a pixel. Every pixel then reads one texel
    // at its centre, so point sampling draws the same pixels as filtering,
    // and a software GL takes one texel for each instead of four. Where the
    // window has more pixels than points, text is magnified and keeps its
    // filter.
    void PointSampling() {
        const ImGuiIO& io = ImGui::GetIO();
        const bool point = io.DisplayFramebufferScale.x == 1.f && io.DisplayFramebufferScale.y == 1.f;
        const ImTextureID font = io.Fonts->TexID;
        // The filter is part of the texture's own state, so it is set again only for a new texture
        // or a changed scale.
        if (font && (font != fontTexture || point != fontPointSampled)) {
            // The present binding is put back afterwards, so the engine finds the GL state it
            // left.
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(font)));
            const GLint filter = point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
            fontTexture = font;
            fontPointSampled = point;
        }
        // While bound, a sampler object overrides the texture's own filter and wrap settings, so
        // the scene image gets point sampling without a change to the texture itself. It is kept
        // until ~EditorApp deletes it.
        if (!imageSampler) {
            glGenSamplers(1, &imageSampler);
            glSamplerParameteri(imageSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glSamplerParameteri(imageSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glSamplerParameteri(imageSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glSamplerParameteri(imageSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }

    // Binding the image does not hand back its GL name, so the name is read from the binding just
    // made, and the texture stays bound. A result of 0 means there is no image to show.
    GLuint SceneTexture() {
        engine::RenderTexture& image = pipeline->ScreenImage();
        if (!image.BindColorTexture(0))
            return 0;
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        return static_cast<GLuint>(bound);
    }

    // Lets go of the held part but keeps the pose itself, which is ended separately through the
    // session.
    void EndPoseDrag() {
        poser.Release();
        posing = false;
    }

    // Selects what the scene view picked and has the hierarchy show it.
    void PickSelect(engine::Entity* picked) {
        session.Select(picked);
        // A click on empty space clears the selection and so has nothing to reveal.
        revealSelection = picked != nullptr;
    }

    // Places the scene image, then handles poses, picks and drags on it. The order counts: the
    // view rectangle must be set before ToGame maps the pointer, and hovering can be asked about
    // only once the image has been laid out.
    void SceneView(float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        // The image covers all of the window below its title: a background
        // under it would be filled and blended for nothing.
        ImGui::Begin("Scene", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
        const ImVec2 origin = ImGui::GetCursorScreenPos();
        const ImVec2 avail = ImGui::GetContentRegionAvail();
        viewX = origin.x;
        viewY = origin.y;
        viewW = std::max(1.f, avail.x);
        viewH = std::max(1.f, avail.y);
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        // Points times the framebuffer scale, rounded: 640.4 points at a scale of 2 give 1281
        // pixels. The lower bounds keep a tiny or minimised window from asking for an image of
        // size 0.
        gameW = std::max(1, static_cast<int>(std::lround(viewW * std::max(scale.x, 0.01f))));
        gameH = std::max(1, static_cast<int>(std::lround(viewH * std::max(scale.y, 0.01f))));
        const GLuint texture = SceneTexture();
        // The game's image is opaque, as the game's window shows it: drawn
        // without blending, which also spares a software GL reading back
        // every pixel under it, and point sampled (see PointSampling). The
        // panels' own state comes back after it.
        ImDrawList* list = ImGui::GetWindowDrawList();
        // Callbacks are recorded now and run later, when the draw data is rendered. The lambda has
        // to be a plain function pointer and cannot capture, so the sampler's name travels in the
        // user data pointer.
        list->AddCallback(
            [](const ImDrawList*, const ImDrawCmd* command) {
                glDisable(GL_BLEND);
                glBindSampler(0, static_cast<GLuint>(reinterpret_cast<intptr_t>(command->UserCallbackData)));
            },
            reinterpret_cast<void*>(static_cast<intptr_t>(imageSampler)));
        // The vertical texture coordinate runs from 1 to 0, because GL keeps the bottom row first
        // while ImGui draws from the top.
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), ImVec2(viewW, viewH),
                     ImVec2(0, 1), ImVec2(1, 0));
        // Left bound, the sampler would override the filter of each texture drawn after it on this
        // unit, the font included.
        list->AddCallback([](const ImDrawList*, const ImDrawCmd*) { glBindSampler(0, 0); }, nullptr);
        list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
        // The window's border, which goes with its background.
        if (const float border = ImGui::GetStyle().WindowBorderSize; border > 0.f) {
            const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
            const ImVec2 end(at.x + size.x, at.y + size.y);
            // The clip rectangle in force inside the window is smaller than the window, so the
            // border needs one that covers all of it.
            list->PushClipRect(at, end);
            list->AddRect(at, end, ImGui::GetColorU32(ImGuiCol_Border), ImGui::GetStyle().WindowRounding, 0,
                          border);
            list->PopClipRect();
        }
        // Asks about the Image above: the draw list calls in between are not items and do not
        // change which one was last.
        const bool hovered = ImGui::IsItemHovered();
        const engine::Vec2 screen = ToGame(mouse.x, mouse.y);
        engine::Camera* camera = engine::Camera::Main();
        // Editing with the pointer is off during play, where the game gets the clicks, and needs a
        // main camera to map them into the scene.
        if (!session.Playing() && camera && session.GetScene()) {
            // Over the scene, on a dark band of its own: the scenes are light.
            const char* hint =
                session.Posing()
                    ? "Posing: the pose is not saved. Record it with the level's button; Reset pose ends it"
                    : "Drag a limb or a rope to pose the figure; Shift+drag moves what is under the pointer";
            const ImVec2 size = ImGui::CalcTextSize(hint);
            const ImVec2 at(viewX + 6, viewY + viewH - size.y - 10);
            ImDrawList* draw = ImGui::GetWindowDrawList();
            draw->AddRectFilled(ImVec2(at.x - 4, at.y - 3), ImVec2(at.x + size.x + 4, at.y + size.y + 3),
                                IM_COL32(20, 20, 24, 190), 3.f);
            draw->AddText(at, IM_COL32(240, 240, 240, 255), hint);
            if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
                // Without Shift the poser tries first. If it takes no hold at this point, or Shift
                // is down, the click selects an entity instead and may start a move.
                if (!shift && poser.Press(*session.GetScene(), *camera, screen)) {
                    session.BeginPose();
                    posing = true;
                    PickSelect(poser.HeldEntity());
                } else {
                    engine::Entity* picked = PickEntity(*session.GetScene(), *camera, screen);
                    PickSelect(picked);
                    if (picked) {
                        dragging = true;
                        // Kept from before the move: the release compares against it and starts
                        // the recorded edit from it.
                        dragStart = picked->GetTransform().LocalPosition();
                    }
                }
            }
            if (posing) {
                if (!poser.Holding() || !session.Posing())
                    EndPoseDrag();  // the scene was rebuilt under the hold
                else if (ImGui::IsMouseReleased(ImGuiMouseButton_Left))
                    EndPoseDrag();
                else
                    poser.Drag(screen);
            }
            engine::Entity* selected = session.Selected();
            // Moves the transform directly as a preview, past the session, so a long drag does not
            // record an edit per frame. ImGui reports dragging only after a small distance, so a
            // plain click moves nothing. When no point is found the entity stays put.
            if (dragging && selected && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
                if (const auto point =
                        PointInCameraPlane(*camera, screen, selected->GetTransform().Position()))
                    selected->GetTransform().SetPosition(*point);
            }
            if (dragging && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
                dragging = false;
                // A press and release without a real move makes no edit.
                if (selected &&
                    !engine::math::Approximately(selected->GetTransform().LocalPosition(), dragStart)) {
                    const engine::Vec3 end = selected->GetTransform().LocalPosition();
                    // Puts the entity back first, so the session makes the whole move itself, from
                    // the old position to the final one.
                    selected->GetTransform().SetLocalPosition(dragStart);
                    session.MoveTo(selected, json::array({end.x, end.y, end.z}));
                }
            }
        }
        ImGui::End();
        ImGui::PopStyleVar();
    }

    void QuitDialog() {
        // Opens the popup when it is not already open. Since the flag outlives the frame, the
        // question returns for as long as closeAsked is set.
        if (closeAsked && !ImGui::IsPopupOpen("Unsaved changes"))
            ImGui::OpenPopup("Unsaved changes");
        if (ImGui::BeginPopupModal("Unsaved changes", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::Text("%s has unsaved changes.", session.ScenePath().c_str());
            if (ImGui::Button("Save and quit")) {
                // done is set only after a successful save, so a failed one does not quit and lose
                // the changes.
                if (session.Save())
                    done = true;
                closeAsked = false;
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button("Quit without saving")) {
                done = true;
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button("Cancel")) {
                closeAsked = false;
                // Frame asks again whenever the window reports itself closed, so the request is
                // withdrawn from the window as well as from closeAsked.
                window.CancelQuit();
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        }
    }

    // Reads back the window's framebuffer, turns it upright and writes it as a PNG. It runs from
    // the overlay draw, once the panels have been drawn, so they are in the picture.
    void WriteScreenshot() {
        const int w = window.DrawableWidth(), h = window.DrawableHeight();
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Rows then follow each other without padding, which the offsets below take for granted.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<unsigned char> flipped(pixels.size());
        // GL returns the bottom row first and PNG wants the top row first: with 3 rows, output row
        // 0 comes from input row 2.
        for (int row = 0; row < h; ++row)
            std::copy_n(&pixels[static_cast<size_t>(h - 1 - row) * w * 4], static_cast<size_t>(w) * 4,
                        &flipped[static_cast<size_t>(row) * w * 4]);
        // Alpha is every fourth byte, starting at index 3. It is set to opaque, since what
        // blending left there would make parts of the picture see-through.
        for (size_t i = 3; i < flipped.size(); i += 4)
            flipped[i] = 255;
        std::vector<unsigned char> png;
        // Captures nothing, so it converts to the C callback that stb takes; the target vector
        // comes in as the context pointer.
        const auto append = [](void* out, void* data, int size) {
            auto* bytes = static_cast<unsigned char*>(data);
            static_cast<std::vector<unsigned char>*>(out)->insert(
                static_cast<std::vector<unsigned char>*>(out)->end(), bytes, bytes + size);
        };
        if (!stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), w * 4)) {
            engine::Log::Error(
                fmt::format("Editor: the screenshot {} could not be encoded", screenshotPath.string()));
            return;
        }
        const engine::Status written = engine::WriteFileAtomically(screenshotPath, png.data(), png.size());
        if (!written)
            engine::Log::Error(fmt::format("Editor: {}", written.error()));
        // Stays false if encoding or writing failed. The frame number will not match a second
        // time, so there is no retry, and RunEditor reports the failure.
        screenshotDone = static_cast<bool>(written);
    }

    // One turn in a fixed order: events, game or pose step, scene render, panels, present. The
    // render uses the size set by the last layout, so after a resize the image follows one frame
    // later.
    void Frame() {
        engine::EngineContext::Use use(host.Engine());
        const double now = engine::RealClock().MonotonicSeconds();
        // The first frame, or a clock that has not moved, counts as 0 seconds, which also keeps
        // the division below away from zero.
        const double elapsed = lastFrame >= 0 && now > lastFrame ? now - lastFrame : 0.0;
        // Mixes in a tenth of the new rate: 60 fps followed by a frame of 0.05 s gives 54 + 2 =
        // 56. The first measured frame sets the value outright.
        if (elapsed > 0)
            fps = fps <= 0 ? 1.0 / elapsed : fps * 0.9 + 0.1 / elapsed;
        lastFrame = now;
        ++frame;
        // The game's input is handed over only during play, so keys typed while editing do not
        // reach it through the pump.
        const bool open = window.PumpEvents(session.Playing() ? &host.Input() : nullptr);
        if (!open && !closeAsked && !done) {
            // An offscreen run has nobody to answer the question, so it ends at once even with
            // unsaved changes.
            if (session.Dirty() && !window.IsOffscreen())
                closeAsked = true;
            else
                done = true;
        }
        // Play steps the game, plain editing clears the poser, and posing steps the poser. In a
        // window its step is the real time but at most 0.05 s, so a long pause does not turn into
        // one big jump.
        if (session.Playing()) {
            engine::Screen::SetSize(gameW, gameH);
            host.StepFrame();
        } else if (!session.Posing()) {
            poser.Clear();  // the pose ended (undo, an edit of the hierarchy): its pins with it
        } else {
            // Offscreen runs are scripted: their poses repeat frame for frame.
            poser.Step(window.IsOffscreen() ? 1.0 / 60.0 : std::clamp(elapsed, 0.0, 0.05));
        }
        // Set in every mode for the render below; during play it was also needed before the step,
        // so that the game's logic saw the same size.
        engine::Screen::SetSize(gameW, gameH);
        // The level's menus stand over the figure in edit mode ("tap to
        // start", the title); they can be left out of the scene view while
        // editing. Play always shows them, as the game does.
        const bool drawMenus = showMenus || session.Playing();
        // The canvas pass is a static setting of the pipeline, so it is replaced only when the
        // choice changes. The empty pass draws nothing and returns 0.
        if (drawMenus != menusDrawn) {
            engine::RenderPipeline::SetCanvasPass(
                drawMenus ? engine::RenderPipeline::CanvasPass(&engine::UiRenderer::Draw)
                          : [](engine::Camera*, int, int) { return 0; });
            menusDrawn = drawMenus;
        }
        pipeline->RenderFrame();
        // A software rasteriser draws what it was handed only once it is
        // flushed: handing it the scene now lets its threads draw it while
        // this thread lays out the panels.
        if (engine::gl::Device::IsSoftware())
            glFlush();

        ImGui_ImplOpenGL3_NewFrame();  // makes the font texture on its first call
        ImGui_ImplSDL2_NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        // Written after the SDL backend's NewFrame, which puts its own reading of the pointer into
        // io, and before ImGui::NewFrame, which takes it from there.
        io.MousePos = mouse;
        io.MouseDown[0] = mouseDown || mousePressed;  // a click within one frame still shows
        mousePressed = false;
        // Belongs between the backend's NewFrame, which creates the font texture, and the panels,
        // because SceneView passes imageSampler on.
        PointSampling();
        ImGui::NewFrame();
        // While a press or an active field lasts, its edits are one step.
        if ((io.MouseDown[0] || ImGui::IsAnyItemActive()) && !session.InGesture())
            session.BeginGesture();
        // The side and log panels take a share of the window up to a limit. At 1280 x 720 the left
        // is 280 (0.22 would be 281.6), the right 358.4 and the log 170 (0.24 would be 172.8). The
        // scene view gets what is left, so the panels meet without overlap.
        const float W = io.DisplaySize.x, H = io.DisplaySize.y;
        const float top = 34, left = std::min(280.f, W * 0.22f), right = std::min(360.f, W * 0.28f),
                    logH = std::min(170.f, H * 0.24f);
        Toolbar(W);
        Hierarchy(0, top, left, (H - top) * 0.55f);
        Assets(0, top + (H - top) * 0.55f, left, (H - top) * 0.45f);
        SceneView(left, top, W - left - right, H - top - logH);
        LogPanel(left, H - logH, W - left - right, logH);
        Inspector(W - right, top, right, H - top);
        QuitDialog();
        // Tested after the panels, so that their edits fall inside the gesture. It uses the real
        // button state rather than the latched one, so a click shorter than a frame can end its
        // gesture here at once.
        if (session.InGesture() && !mouseDown && !ImGui::IsAnyItemActive())
            session.EndGesture();
        // Read once all panels have been drawn; OnEvent uses it at the next pump to keep a click
        // on a popup from reaching the game underneath.
        popupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
        ImGui::Render();
        // While editing, the pointer and keyboard always count as captured; during play they do so
        // only when a panel wants them.
        window.SetPointerCaptured(!session.Playing() || io.WantCaptureMouse);
        window.SetKeyboardCaptured(!session.Playing() || io.WantCaptureKeyboard);
        // True in a single frame. The counter has already gone up, so the first frame is number 1.
        const bool shoot = !screenshotDone && frame == screenshotFrame;
        // The panels cover the whole window and the scene panel shows the
        // game's image: the window is not given the image to draw first.
        window.SetOverlayDraw([this, shoot] {
            // ImGui's draw data stays valid until the next NewFrame, so it can still be drawn from
            // this callback. The picture is taken right after the panels, in the same call.
            glClearColor(clearColor.x, clearColor.y, clearColor.z, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            if (shoot)
                WriteScreenshot();
        });
        window.Present();
    }
};

// Needs the window's GL context to be current. The log sink comes first, so messages from loading
// the scene reach the panel. The event filter comes last, because OnEvent calls the SDL backend,
// which must be set up by then.
EditorApp::EditorApp(engine::app::Host& host, engine::app::Window& window, const std::string& scenePath)
    : impl_(std::make_unique<Impl>(host, window)) {
    engine::EngineContext::Use use(host.Engine());
    engine::Log::AddSink(impl_->sink);
    engine::TextureCache::SetContentRoot(host.Content().Root());
    impl_->session.Adopt(scenePath);
    impl_->ListFiles();
    IMGUI_CHECKVERSION();
    impl_->imgui = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // the layout is fixed; nothing to remember
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    // The panels tile the window, so their background is the window's own
    // clear, in the colour their blended fill made over it, rather than a
    // fill blended over every pixel of the window. Panels have no fill of
    // their own, then: they must never overlap (popups keep theirs).
    ImVec4& panel = style.Colors[ImGuiCol_WindowBg];
    const ImVec4 under = impl_->clearColor;
    // Works out once what alpha blending would give for every pixel: a channel of 0.06 with alpha
    // 0.94 over 0.1 becomes 0.0564 + 0.006 = 0.0624.
    impl_->clearColor =
        ImVec4(panel.x * panel.w + under.x * (1 - panel.w), panel.y * panel.w + under.y * (1 - panel.w),
               panel.z * panel.w + under.z * (1 - panel.w), 1);
    // Cleared only now, since the mix above still needed the panel's alpha.
    panel.w = 0;
    ImGui_ImplSDL2_InitForOpenGL(window.Handle(), SDL_GL_GetCurrentContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // The raw pointer holds as long as the filter does: impl_ owns the object, and the destructor
    // takes the filter off first.
    window.SetEventFilter([impl = impl_.get()](const SDL_Event& event) { return impl->OnEvent(event); });
}

// Takes things down in dependency order. The callbacks that reach into impl_ go first, then the GL
// sampler and the two backends, which still need the ImGui context, then the context and the log
// sink. The pipeline is reset by hand, because the member's own destructor would run outside the
// host's engine scope.
EditorApp::~EditorApp() {
    impl_->window.SetEventFilter({});
    impl_->window.SetOverlayDraw({});
    if (impl_->imageSampler)
        glDeleteSamplers(1, &impl_->imageSampler);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(impl_->imgui);
    engine::Log::RemoveSink(impl_->sink);
    {
        engine::EngineContext::Use use(impl_->host.Engine());
        impl_->pipeline.reset();
    }
}

void EditorApp::Frame() {
    impl_->Frame();
}

bool EditorApp::Done() const {
    return impl_->done;
}

EditorSession& EditorApp::Session() {
    return impl_->session;
}

void EditorApp::RequestScreenshot(std::filesystem::path path, int64_t frame) {
    impl_->screenshotPath = std::move(path);
    // Frames count from 1, so 0 or less means the first. The frame has to lie ahead, since Frame
    // tests for equality and would not catch up on one that has passed.
    impl_->screenshotFrame = std::max<int64_t>(1, frame);
    impl_->screenshotDone = false;
}

bool EditorApp::ScreenshotDone() const {
    return impl_->screenshotDone;
}

// In window points, as the last Frame laid them out; before the first one the rectangle is (0, 0,
// 1, 1).
void EditorApp::SceneViewRect(float& x, float& y, float& width, float& height) const {
    x = impl_->viewX;
    y = impl_->viewY;
    width = impl_->viewW;
    height = impl_->viewH;
}

engine::Vec2 EditorApp::WindowPointOf(engine::Vec2 gamePoint) const {
    const Impl& i = *impl_;
    // The inverse of ToGame: for the 400 x 300 view at (280, 34) and the 800 x 600 game, the point
    // (200, 500) gives 280 + 200 * 400 / 800 = 380 and 34 + 100 * 300 / 600 = 84.
    return {i.viewX + gamePoint.x * i.viewW / static_cast<float>(i.gameW),
            i.viewY + (static_cast<float>(i.gameH) - gamePoint.y) * i.viewH / static_cast<float>(i.gameH)};
}

// Opens the editor on a scene and drives it; a negative `frames` sets no limit. The result is 1
// when a requested screenshot was not written, and 0 otherwise.
int RunEditor(engine::app::Host& host, engine::app::Window& window, const std::string& scenePath,
              int64_t frames, const std::filesystem::path& screenshot, int64_t screenshotFrame) {
    engine::SceneManager& scenes = host.GetRuntime().Scenes();
    // The host's first scene loads now, not at a first step: edit mode does
    // not step the game.
    scenes.ApplyPendingLoad();
    // An empty path picks the first scene of the build list; if that list is empty too, the
    // session is given the empty path.
    const std::string path =
        scenePath.empty() && !scenes.BuildList().empty() ? scenes.BuildList().front() : scenePath;
    EditorApp app(host, window, path);
    if (!screenshot.empty())
        app.RequestScreenshot(screenshot, screenshotFrame);
    // A screenshot at frame 5 needs `frames` to be at least 5, or negative, because the loop must
    // get that far.
    for (int64_t n = 0; !app.Done() && !engine::app::StopSignalled() && (frames < 0 || n < frames); ++n)
        app.Frame();
    // Covers a failed write as well as a run that ended before the requested frame.
    if (!screenshot.empty() && !app.ScreenshotDone()) {
        engine::Log::Error(fmt::format("The screenshot {} was not written", screenshot.string()));
        return 1;
    }
    return 0;
}

}  // namespace editor
