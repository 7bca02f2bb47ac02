/*
 * Plays an authoring script on a headless host and turns what its steps changed into new content
 * files. RunAuthoringScript starts the host and hands the steps to a Runner, which plays them on
 * the running scene and repeats edits named by path on an EditCopy, a second engine that is not
 * stepped. Asset changes gather as JSON Patch operations, and a scene's new document is made when
 * its edit copy closes. Files are compared, then written or reported, after the last step has
 * succeeded. The current EngineContext is ambient, so work on either engine is wrapped in
 * EngineContext::Use.
 */
#include "engine/app/AuthoringRunner.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/app/AuthoringScript.h"
#include "engine/app/Host.h"
#include "engine/app/RenderLoop.h"
#include "engine/app/Window.h"
#include "engine/content/AssetWriter.h"
#include "engine/content/ContentFile.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Entity.h"
#include "engine/core/FileRead.h"
#include "engine/core/JsonError.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Op = AuthoringStep::Op;

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// A data folder for one run, removed with it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "limber-author-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards. On
        // failure path_ stays empty, which the caller tests before using the folder.
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        // An empty path means no folder was made. The error_code form keeps a failed removal from
        // throwing out of the destructor.
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Collects the error lines logged while it lives.
class ErrorWatch {
  public:
    ErrorWatch() : sink_(std::make_shared<MemorySink>()) { Log::AddSink(sink_); }
    ~ErrorWatch() { Log::RemoveSink(sink_); }
    ErrorWatch(const ErrorWatch&) = delete;
    ErrorWatch& operator=(const ErrorWatch&) = delete;
    std::optional<std::string> FirstError() const {
        for (const LogEntry& e : sink_->Entries()) {
            if (e.level == LogLevel::Error)
                return e.text;
        }
        return std::nullopt;
    }

  private:
    std::shared_ptr<MemorySink> sink_;
};

// Applies JSON Patch operations one by one. A "replace" of an object's member
// becomes an "add", which sets the member whether the file wrote it or left it
// to its default; anything else must fit the file as it stands.
Result<json> ApplyChanges(json document, const json& operations, const std::string& path) {
    // Operations go in one at a time, so that a failure can name the path that did not fit. Each
    // op is a copy because its kind may be changed below.
    for (json op : operations) {
        const json::json_pointer pointer(op.at("path").get<std::string>());
        // Take a replace of /fields/speed in a file that has /fields but leaves speed out: a
        // replace would fail, an add sets it. Under an array the operation stays a replace, since
        // an add there would insert an element and shift the rest. The root pointer is excluded
        // because it has no parent.
        if (op.at("op") == "replace" && !pointer.empty()) {
            const json::json_pointer parent = pointer.parent_pointer();
            if (document.contains(parent) && document.at(parent).is_object())
                op["op"] = "add";
        }
        try {
            document = document.patch(json::array({op}));
        } catch (const json::exception&) {
            return MakeError(
                "{}: the change at {} does not fit the file as it is written; write the file in the content "
                "writers' form first (load it and save it unedited), then run the script again",
                path, pointer.to_string());
        }
    }
    return document;
}

// The entity a path names in `scene`: a root's name, then child names below it.
Result<Entity*> FindEntityIn(Scene& scene, const std::string& path, const char* key) {
    // "Level/Props/Lamp" splits into the root "Level" and the rest "Props/Lamp". Without a slash
    // the whole path is the root's name and below is empty.
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    const std::string below = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    std::vector<std::string> roots;
    for (Entity* e : scene.RootEntities()) {
        roots.push_back(e->Name());
        if (e->Name() != root)
            continue;
        if (below.empty())
            return e;
        // A root of the right name that lacks the child does not end the search, because several
        // roots may share a name.
        if (Transform* t = e->GetTransform().Find(below))
            return t->GetEntity();
    }
    return MakeError("{}: no entity \"{}\" in the scene \"{}\" (its roots: {})", key, path, scene.Name(),
                     Joined(roots));
}

struct Target {
    Component* component = nullptr;
    const reflect::ClassInfo* info = nullptr;
};

// Finds the first component on the step's entity that is, or derives from, the class the step
// names. The info returned is that of the component's own class, so the callers' look-ups of
// fields, buttons and methods start from the concrete type.
Result<Target> FindComponentIn(Scene& scene, const AuthoringStep& step) {
    Result<Entity*> entity = FindEntityIn(scene, step.entity, "entity");
    if (!entity)
        return Error{entity.error()};
    const auto& registry = reflect::TypeRegistry::Instance();
    const reflect::ClassInfo* wanted = registry.Find(step.component);
    std::vector<std::string> present;
    for (const auto& c : (*entity)->Components()) {
        const reflect::ClassInfo* info = registry.ClassOf(*c);
        // A component whose class is not registered can neither be matched nor listed in the
        // error.
        if (!info)
            continue;
        present.push_back(info->name);
        if (wanted && wanted->cast && wanted->cast(c.get()))
            return Target{c.get(), info};
    }
    if (!wanted)
        return MakeError("component: no class is registered as \"{}\"", step.component);
    return MakeError("component: \"{}\" has no {} (it has: {})", step.entity, step.component,
                     present.empty() ? std::string("none") : Joined(present));
}

// The open scene as the editor holds it: loaded into an engine of its own
// and never stepped, so nothing a frame does reaches it. Edits by path
// (transforms, fields) are made on it as on the played scene; what it
// describes at the end is what the scene file gets.
class EditCopy {
  public:
    EditCopy(const fs::path& contentRoot, const std::string& path)
        : context_(std::make_unique<EngineContext>()) {
        // Makes the new engine current while its library is built and its scene is loaded; the
        // earlier context is current again when the constructor returns.
        EngineContext::Use use(*context_);
        library_ = &context_->Provide(std::make_unique<content::ContentLibrary>(contentRoot));
        library_->Install(context_->GetRuntime().Scenes());
        ErrorWatch errors;
        if (context_->GetRuntime().Scenes().LoadNow(path) && Scene())
            baseline_ = library_->SaveScene(*Scene());
        else
            error_ = errors.FirstError().value_or("see the log above");
    }
    // Its own engine goes first, before the played one it was made after.
    ~EditCopy() {
        // The context stays current during its own teardown, so code that asks for the current
        // engine while the scene goes finds this one and not the played one.
        EngineContext::Use use(*context_);
        context_.reset();
    }
    EditCopy(const EditCopy&) = delete;
    EditCopy& operator=(const EditCopy&) = delete;

    const std::string& Error() const { return error_; }
    engine::Scene* Scene() const { return context_->GetRuntime().Scenes().ActiveScene(); }
    EngineContext& Context() { return *context_; }
    content::ContentLibrary& Library() { return *library_; }
    const json& Baseline() const { return baseline_; }
    // Needs a loaded scene. A copy that failed to load carries an error, and the runner stops on
    // that error before it asks for a document.
    json Document() {
        EngineContext::Use use(*context_);
        return library_->SaveScene(*Scene());
    }

  private:
    std::unique_ptr<EngineContext> context_;
    // Owned by context_ through Provide, and gone with it.
    content::ContentLibrary* library_ = nullptr;
    json baseline_;
    std::string error_;
};

// The state of one run. OpenEditCopy comes first, then PlaySteps, then ChangedFiles and
// ChangedKeptFiles, and the write methods last. Asking for the changed files earlier would miss
// the open scene, whose output exists once its edit copy is closed. The script and the host are
// held by reference and must outlive the runner.
class Runner {
  public:
    Runner(const AuthoringScript& script, Host& host, const fs::path& contentRoot, const fs::path& dataRoot)
        : script_(script),
          host_(host),
          contentRoot_(contentRoot),
          dataRoot_(dataRoot),
          library_(host.Content()),
          writer_(library_) {}

    Status OpenEditCopy() {
        // The copy loads the same content file as the played scene. The run writes its files after
        // the steps are done, so this reads the file as it was before the script.
        const std::string path = host_.GetRuntime().Scenes().ActiveScene()->Path();
        if (edit_)
            CloseEditCopy();
        edit_ = std::make_unique<EditCopy>(contentRoot_, path);
        if (!edit_->Error().empty())
            return MakeError("the scene \"{}\" did not load for editing: {}", path, edit_->Error());
        return {};
    }

    // Plays every step; the first failure as "<script>: <where> (<op>): <what>".
    Status PlaySteps() {
        for (const AuthoringStep& step : script_.steps) {
            if (Status done = PlayTracked(step); !done)
                return MakeError("{}: {} ({}): {}", script_.file, step.where, step.opName, done.error());
        }
        // The last scene has no load step after it to close its copy, so it is closed here. A
        // failure in closing is not part of the returned status; the caller reads it from
        // CloseError.
        CloseEditCopy();
        return {};
    }

    // The files the steps alter, with their new documents.
    Result<std::map<std::string, json>> ChangedFiles() {
        EngineContext::Use use(host_.Engine());
        std::map<std::string, json> out;
        for (const auto& [path, operations] : assetChanges_) {
            Result<json> file = ReadContentFile(path);
            if (!file)
                return Error{file.error()};
            // The operations are replayed on the file as written, not on the asset's full
            // description, so entries the steps did not touch keep their form.
            Result<json> changed = ApplyChanges(*file, operations, path);
            if (!changed)
                return Error{changed.error()};
            // Steps that cancel out, such as setting a value from 1 to 2 and back to 1, leave no
            // file to write. Parsed documents are compared, so spacing in the file does not count
            // as a change.
            if (*changed != *file)
                out.emplace(path, std::move(*changed));
        }
        for (const auto& [path, document] : sceneOutputs_) {
            Result<json> file = ReadContentFile(path);
            if (!file)
                return Error{file.error()};
            if (document != *file)
                out.emplace(path, document);
        }
        return out;
    }

    // The kept files whose bytes differ from their content files (a missing
    // file differs).
    Result<std::map<std::string, std::string>> ChangedKeptFiles() {
        EngineContext::Use use(host_.Engine());
        std::map<std::string, std::string> out;
        for (const auto& [path, bytes] : keptFiles_) {
            Result<fs::path> target = writer_.TargetOf(path);
            if (!target)
                return Error{target.error()};
            Result<std::string> now = ReadFile(*target, MissingFile::Empty);
            // A missing file reads as empty here, so its bytes equal those of an empty kept file.
            // The exists test tells the two apart, and an unreadable file counts as changed.
            if (!now || !fs::exists(*target) || *now != bytes)
                out.emplace(path, bytes);
        }
        return out;
    }

    Status WriteKept(const std::string& path, const std::string& bytes) {
        EngineContext::Use use(host_.Engine());
        // Kept files are raw bytes and bypass the document writer, so the target has to be
        // resolved through TargetOf here.
        Result<fs::path> target = writer_.TargetOf(path);
        if (!target)
            return Error{target.error()};
        return WriteFileAtomically(*target, bytes);
    }

    Status Write(const std::string& path, const json& document) {
        EngineContext::Use use(host_.Engine());
        return writer_.WriteDocument(path, document);
    }

  private:
    Status PlayTracked(const AuthoringStep& step) {
        EngineContext::Use use(host_.Engine());
        // Returns before the snapshots below, so what the running game does to assets in these
        // frames is not recorded as the script's change. The next step takes its own snapshot
        // afterwards, and that one already contains it.
        if (step.op == Op::Frames) {
            for (int i = 0; i < step.frames; ++i)
                host_.StepFrame();
            return {};
        }
        if (step.op == Op::KeepFile)
            return KeepFile(step);
        if (step.op == Op::Load) {
            // Closing has to come before the load: the gathered code changes belong to the scene
            // being left and are merged into its description here. The new scene then gets a copy
            // of its own.
            CloseEditCopy();
            if (Status loaded = LoadScene(step.scene); !loaded)
                return loaded;
            return OpenEditCopy();
        }
        // Code run by a button or a method may change the scene in ways no
        // path names; those changes are carried over as they show in the
        // scene's description.
        const bool runsCode = (step.op == Op::Button || step.op == Op::Call) && step.saveToScene;
        const std::map<std::string, json> assetsBefore = AssetDocuments();
        json sceneBefore;
        // Taken for code steps alone. Transform and field steps repeat their edit on the edit
        // copy, so comparing the played scene for them too would carry the same change twice.
        if (runsCode)
            sceneBefore = library_.SaveScene(PlayedScene());
        if (Status done = Play(step); !done)
            return done;
        if (runsCode) {
            // The operations are appended in step order and must stay in it: a later one may use
            // an array index that an earlier one has shifted.
            for (json& op : json::diff(sceneBefore, library_.SaveScene(PlayedScene())))
                sceneCodeChanges_.push_back(std::move(op));
        }
        // Runs whether or not the step asks to be saved to the scene. That flag governs the scene
        // file; changes to loaded assets are tracked either way.
        TrackAssets(assetsBefore, AssetDocuments());
        return {};
    }

    Status Play(const AuthoringStep& step) {
        switch (step.op) {
            case Op::Transform: {
                Result<Entity*> played = FindEntityIn(PlayedScene(), step.entity, "entity");
                if (!played)
                    return Error{played.error()};
                Transform& t = (*played)->GetTransform();
                if (step.position)
                    step.world ? t.SetPosition(*step.position) : t.SetLocalPosition(*step.position);
                if (step.rotation)
                    step.world ? t.SetEulerAngles(*step.rotation) : t.SetLocalEulerAngles(*step.rotation);
                // Scale is set locally even when the step is in world space, where position and
                // rotation go through the world setters.
                if (step.scale)
                    t.SetLocalScale(*step.scale);
                // The pose is mirrored after it was set, so a world position has already been
                // turned into a local one against the played parents, and the edit copy needs no
                // conversion of its own.
                return step.saveToScene ? MirrorPose(step.entity, t) : Status{};
            }
            case Op::CopyPosition: {
                Result<Entity*> from = FindEntityIn(PlayedScene(), step.from, "from");
                if (!from)
                    return Error{from.error()};
                Result<Entity*> to = FindEntityIn(PlayedScene(), step.to, "to");
                if (!to)
                    return Error{to.error()};
                (*to)->GetTransform().SetPosition((*from)->GetTransform().Position());
                return step.saveToScene ? MirrorPose(step.to, (*to)->GetTransform()) : Status{};
            }
            case Op::Field:
                return SetField(step);
            case Op::Button:
                return PressButton(step);
            case Op::Call:
                return CallMethod(step);
            // PlayTracked deals with these three and returns before it would call Play.
            case Op::Frames:
            case Op::Load:
            case Op::KeepFile:
                break;
        }
        return {};
    }

    Status LoadScene(const std::string& path) {
        SceneManager& scenes = host_.GetRuntime().Scenes();
        // Read before the request, because a failed load may leave the old scene active; an
        // unchanged count then still shows the failure. The frame stepped below gives the request
        // its chance to run.
        const int loads = scenes.LoadCount();
        ErrorWatch errors;
        scenes.LoadScene(path);
        host_.StepFrame();
        if (scenes.LoadCount() == loads || !scenes.ActiveScene())
            return MakeError("the scene \"{}\" did not load: {}", path,
                             errors.FirstError().value_or("see the log above"));
        return {};
    }

    // What the open scene's file gets: the edit copy's description with the
    // changes of buttons and methods, laid onto the file as it is written
    // where they fit it, so the file changes by exactly those entries.
    void CloseEditCopy() {
        if (!edit_)
            return;
        const std::string path = edit_->Scene()->Path();
        json edited = edit_->Document();
        // Edits made by path are already in the copy's description; the changes of buttons and
        // methods, found on the played scene, are laid over them here.
        Result<json> withCode = ApplyChanges(edited, sceneCodeChanges_, path);
        // Cleared even when merging failed, so that the next scene does not inherit operations
        // meant for this one.
        sceneCodeChanges_ = json::array();
        if (!withCode) {
            closeError_ = withCode.error();
        } else if (*withCode != edit_->Baseline()) {
            // Suppose the file leaves out a default that the baseline spells out. The difference
            // holds the edited member alone, and ApplyChanges adds it to the file without bringing
            // in the other defaults.
            const json operations = json::diff(edit_->Baseline(), *withCode);
            Result<json> file = ReadContentFile(path);
            Result<json> onFile =
                file ? ApplyChanges(*file, operations, path) : Result<json>(Error{file.error()});
            // A file in another layout than the writers' is written in
            // theirs, as the editor's save would.
            sceneOutputs_[path] = onFile ? std::move(*onFile) : std::move(*withCode);
        }
        edit_.reset();
    }

    // Relies on an active scene: RunAuthoringScript checks for one after the first load, and
    // LoadScene after each later one.
    engine::Scene& PlayedScene() { return *host_.GetRuntime().Scenes().ActiveScene(); }

    // The edit copy's entity takes the played one's local pose.
    Status MirrorPose(const std::string& path, const Transform& played) {
        // Switches to the copy's engine for this call; the host's context is current again on
        // return.
        EngineContext::Use use(edit_->Context());
        // The path must exist in the copy as well. An entity that the running game spawned is not
        // there, so a step that wants to save its pose fails with the error from this look-up.
        Result<Entity*> edited = FindEntityIn(*edit_->Scene(), path, "entity");
        if (!edited)
            return Error{edited.error()};
        Transform& t = (*edited)->GetTransform();
        // The whole local pose is copied, including the parts the step itself did not set.
        t.SetLocalPosition(played.LocalPosition());
        t.SetLocalRotation(played.LocalRotation());
        t.SetLocalScale(played.LocalScale());
        return {};
    }

    Status SetField(const AuthoringStep& step) {
        Result<Target> target = FindComponentIn(PlayedScene(), step);
        if (!target)
            return Error{target.error()};
        std::vector<std::string> names;
        bool found = false;
        // The walk gathers the names on each level as well as looking for the wanted one, so the
        // error can list what the component does offer.
        target->info->ForEachLevel([&](const reflect::ClassInfo& level) {
            for (const reflect::FieldInfo& f : level.fields) {
                names.push_back(f.name);
                found = found || f.name == step.field;
            }
        });
        if (!found)
            return MakeError("field: {} has no field \"{}\" (its fields: {})", target->info->name, step.field,
                             Joined(names));
        // The doubled braces make an object with one member: field "speed" and value 3 give
        // {"speed": 3}.
        const json fields{{step.field, step.value}};
        if (Status set = library_.ApplyFields(*target->component, fields, "value"); !set)
            return set;
        if (!step.saveToScene)
            return {};
        EngineContext::Use use(edit_->Context());
        // Looked up again in the copy's scene, because the component found above belongs to the
        // played scene. The played one is set first, so a value it refuses does not reach the
        // copy.
        Result<Target> edited = FindComponentIn(*edit_->Scene(), step);
        if (!edited)
            return Error{edited.error()};
        return edit_->Library().ApplyFields(*edited->component, fields, "value");
    }

    // Takes a file of the run's data folder as content. The source must name
    // a file below the data folder (no absolute path, no "..", no link out of
    // it); the target is checked by the writer like every other output.
    Status KeepFile(const AuthoringStep& step) {
        const fs::path relative(step.from);
        bool climbs = relative.is_absolute() || relative.has_root_name();
        // A ".." part is refused wherever it stands, so "a/../b" fails although it would end
        // inside the folder. This looks at the text alone; links are resolved further down.
        for (const fs::path& part : relative)
            climbs = climbs || part == "..";
        if (climbs || dataRoot_.empty())
            return MakeError("from: \"{}\" is not a path inside the run's data folder", step.from);
        std::error_code ec;
        const fs::path root = fs::weakly_canonical(dataRoot_, ec);
        const fs::path source = fs::weakly_canonical(dataRoot_ / relative, ec);
        // The comparison goes part by part. For the root /tmp/run and the source /tmp/run2/a it
        // stops at "run" against "run2", so the root is not used up and the source is refused; a
        // plain text prefix would have matched.
        const auto [rootEnd, sourceAt] =
            std::mismatch(root.begin(), root.end(), source.begin(), source.end());
        if (ec || rootEnd != root.end())
            return MakeError("from: \"{}\" is not a path inside the run's data folder", step.from);
        // The target is resolved now, so that a bad one fails at its own step and not after the
        // whole script has played.
        if (Result<fs::path> target = writer_.TargetOf(step.to); !target)
            return MakeError("to: {}", target.error());
        Result<std::string> bytes = ReadFile(source);
        if (!bytes)
            return MakeError("from: the run wrote no such file: {}", bytes.error());
        // The bytes are held from this moment on, so later frames may rewrite the source without
        // effect. A second step with the same target replaces the first one's bytes.
        keptFiles_[step.to] = std::move(*bytes);
        return {};
    }

    // Runs `invoke` on the script's behalf: what it throws or logs as an error
    // is the step's failure.
    template <typename F>
    Status Guarded(const std::string& what, F&& invoke) {
        // The watch begins just before the call, so errors logged by earlier steps are not charged
        // to this one.
        ErrorWatch errors;
        try {
            invoke();
        } catch (const std::exception& e) {
            return MakeError("{} threw: {}", what, e.what());
        } catch (...) {
            return MakeError("{} threw", what);
        }
        // Code that logs an error and returns normally fails the step too. If it also throws, the
        // exception is what gets reported.
        if (std::optional<std::string> error = errors.FirstError())
            return MakeError("{} logged an error: {}", what, *error);
        return {};
    }

    Status PressButton(const AuthoringStep& step) {
        Result<Target> target = FindComponentIn(PlayedScene(), step);
        if (!target)
            return Error{target.error()};
        const reflect::ButtonInfo* button = nullptr;
        std::vector<std::string> labels;
        target->info->ForEachLevel([&](const reflect::ClassInfo& level) {
            for (const reflect::ButtonInfo& b : level.buttons) {
                labels.push_back("\"" + b.label + "\"");
                // The first match in walk order wins, but the walk goes on so that labels is
                // complete for the error below.
                if (!button && b.label == step.label)
                    button = &b;
            }
        });
        if (!button)
            return MakeError("label: {} has no button \"{}\" (its buttons: {})", target->info->name,
                             step.label, labels.empty() ? std::string("none") : Joined(labels));
        return Guarded(fmt::format("the button \"{}\"", step.label),
                       [&] { button->invoke(target->component); });
    }

    Status CallMethod(const AuthoringStep& step) {
        Result<Target> target = FindComponentIn(PlayedScene(), step);
        if (!target)
            return Error{target.error()};
        const reflect::MethodInfo* method = nullptr;
        std::vector<std::string> names;
        target->info->ForEachLevel([&](const reflect::ClassInfo& level) {
            for (const reflect::MethodInfo& m : level.methods) {
                names.push_back(m.name);
                if (!method && m.name == step.method)
                    method = &m;
            }
        });
        if (!method)
            return MakeError("method: {} has no method \"{}\" for content (its methods: {})",
                             target->info->name, step.method,
                             names.empty() ? std::string("none") : Joined(names));
        using Arg = reflect::MethodInfo::Arg;
        // A null argument stands for a call without one, which is what Arg::None asks for.
        const json& a = step.argument;
        const bool fits =
            (method->arg == Arg::None && a.is_null()) || (method->arg == Arg::Bool && a.is_boolean()) ||
            (method->arg == Arg::Int && a.is_number_integer()) ||
            (method->arg == Arg::Float && a.is_number()) || (method->arg == Arg::String && a.is_string());
        if (!fits) {
            // Indexed by the numeric value of Arg, so the texts must stay in the order of that
            // enum. Reordering or extending it without this table would give wrong texts or read
            // past the end.
            static const char* const kinds[] = {"no argument",    "true or false",
                                                "a whole number", "a number",
                                                "a string",       "an object (not possible from a script)"};
            return MakeError("argument: {} takes {}", step.method, kinds[static_cast<int>(method->arg)]);
        }
        return Guarded(fmt::format("the method \"{}\"", step.method),
                       [&] { method->invoke(target->component, a, nullptr); });
    }

    // Every loaded data asset as its file would hold it, by content path.
    // Templates are left out: steps edit copies, which scenes describe.
    std::map<std::string, json> AssetDocuments() {
        std::map<std::string, json> out;
        for (content::DataAsset* asset : library_.LoadedAssets()) {
            // An asset without a path has no content file that a change could go to.
            if (asset->Path().empty() || dynamic_cast<content::EntityTemplate*>(asset))
                continue;
            if (Result<json> document = writer_.Document(*asset))
                out.emplace(asset->Path(), std::move(*document));
        }
        return out;
    }

    void TrackAssets(const std::map<std::string, json>& before, const std::map<std::string, json>& after) {
        // Walks the assets loaded after the step; one that the step unloaded yields no operations.
        for (const auto& [path, now] : after) {
            const auto was = before.find(path);
            json operations;
            if (was != before.end()) {
                operations = json::diff(was->second, now);
            } else {
                // Loaded by this step: what the step did is its difference
                // from the file.
                Result<json> file = ReadContentFile(path);
                // If the file cannot be read there is nothing to compare with, and the asset adds
                // no operations for this step.
                operations = file ? json::diff(*file, now) : json::array();
            }
            if (operations.empty())
                continue;
            // Indexing creates a null entry the first time a path changes, which is turned into an
            // array before operations are added. They are kept in step order, as each step's
            // difference starts from the state the previous one left.
            json& all = assetChanges_[path];
            if (all.is_null())
                all = json::array();
            for (json& op : operations)
                all.push_back(std::move(op));
        }
    }

    Result<json> ReadContentFile(const std::string& path) {
        // Resolved by the same TargetOf that the writes go through, so a document is compared with
        // the file it would replace.
        Result<fs::path> target = writer_.TargetOf(path);
        if (!target)
            return Error{target.error()};
        Result<std::string> text = ReadFile(*target);
        if (!text)
            return Error{text.error()};
        return content::ParseContentJson(*text, path);
    }

  public:
    // Empty unless closing an edit copy failed. It has to be read after PlaySteps, which can
    // succeed while this is set.
    const std::string& CloseError() const { return closeError_; }

  private:
    const AuthoringScript& script_;
    Host& host_;
    fs::path contentRoot_;
    fs::path dataRoot_;
    content::ContentLibrary& library_;
    // Must stay declared after library_: members are initialised in declaration order, and the
    // writer is built from that reference.
    content::AssetWriter writer_;
    std::unique_ptr<EditCopy> edit_;
    json sceneCodeChanges_ = json::array();         // the open scene's changes by buttons and methods
    std::map<std::string, json> assetChanges_;      // content path -> JSON Patch operations, in step order
    std::map<std::string, json> sceneOutputs_;      // content path -> the scene file's new document
    std::map<std::string, std::string> keptFiles_;  // content path -> bytes taken from the data folder
    std::string closeError_;
};

}  // namespace

std::string AuthoringReport::Line() const {
    // A check that found files to change is not ok either, but the run itself went through, so it
    // falls to the next branch and lists them. If a write failed after others had succeeded, the
    // text reads "nothing more written".
    if (!ok && (!check || changed.empty()))
        return fmt::format("authoring{}: failed, nothing {}written", check ? " --check" : "",
                           written.empty() ? "" : "more ");
    if (check)
        return changed.empty() ? std::string("authoring --check: the content is what the script makes")
                               : fmt::format("authoring --check: {} file(s) would change: {}", changed.size(),
                                             Joined(changed));
    return written.empty() ? std::string("authoring: nothing changed, nothing written")
                           : fmt::format("authoring: wrote {} file(s): {}", written.size(), Joined(written));
}

AuthoringReport RunAuthoringScript(const fs::path& scriptPath, bool check, HostOptions options) {
    AuthoringReport report;
    report.check = check;
    // Logs the message and returns a copy of the report as filled so far, so files already written
    // stay listed when a later write fails.
    auto fail = [&](std::string message) {
        Log::Error(message);
        report.ok = false;
        report.error = std::move(message);
        return report;
    };
    Result<AuthoringScript> script = AuthoringScript::Load(scriptPath);
    if (!script)
        return fail(script.error());

    // Declared before the host, so it is destroyed after it: the data folder still exists while
    // the host shuts down.
    ScratchFolder scratch;
    // What the caller set for these is overruled, so that the script alone decides which scene
    // opens and when frames are stepped.
    options.headless = true;
    options.scene = script->scene;
    options.frames.reset();
    options.autoplay = false;
    options.driver.clear();
    options.inputFile.clear();
    // A folder given by the caller is used as it is and stays after the run; only the temporary
    // one is removed.
    if (options.dataDir.empty()) {
        if (scratch.Path().empty())
            return fail("authoring: no temporary data folder could be made");
        options.dataDir = scratch.Path();
    }
    std::unique_ptr<Window> window;
    if (script->pixels) {
        WindowOptions offscreen;
        offscreen.offscreen = true;
        std::string error;
        window = Window::Create(offscreen, error);
        if (!window)
            return fail(fmt::format("{}: the script needs pixels, but no offscreen window could be made: {}",
                                    script->file, error));
    }
    Host host(options);
    if (!host.Init())
        return fail(fmt::format("{}: the run could not start: {}", script->file, host.InitError()));
    // Declared after the host it refers to, so it goes first. It takes over the window, and stays
    // null for a script that needs no pixels.
    std::unique_ptr<RenderLoop> render;
    if (window)
        render = std::make_unique<RenderLoop>(host, std::move(window));
    EngineContext::Use use(host.Engine());
    {
        ErrorWatch errors;
        // The starting scene is loaded by this first frame, so the load can be checked after it
        // and not right after Init.
        host.StepFrame();
        SceneManager& scenes = host.GetRuntime().Scenes();
        if (scenes.LoadCount() == 0 || !scenes.ActiveScene())
            return fail(fmt::format("{}: scene: \"{}\" did not load: {}", script->file, script->scene,
                                    errors.FirstError().value_or("see the log above")));
    }

    Runner runner(*script, host, host.Content().Root(), options.dataDir);
    // Has to come after the first frame, because the copy takes its path from the active scene.
    if (Status opened = runner.OpenEditCopy(); !opened)
        return fail(fmt::format("{}: scene: {}", script->file, opened.error()));
    if (Status played = runner.PlaySteps(); !played)
        return fail(played.error());
    // A merge that failed while a scene was being closed did not stop the steps, so it is asked
    // for here, before a file is touched.
    if (!runner.CloseError().empty())
        return fail(fmt::format("{}: {}", script->file, runner.CloseError()));
    Result<std::map<std::string, json>> changed = runner.ChangedFiles();
    if (!changed)
        return fail(fmt::format("{}: {}", script->file, changed.error()));
    // Both sets of changes are worked out before the first write, so a failure in a step or a
    // comparison leaves the content as it was.
    Result<std::map<std::string, std::string>> kept = runner.ChangedKeptFiles();
    if (!kept)
        return fail(fmt::format("{}: {}", script->file, kept.error()));
    for (const auto& [path, document] : *changed)
        report.changed.push_back(path);
    for (const auto& [path, bytes] : *kept)
        if (!changed->count(path))
            report.changed.push_back(path);
    if (check) {
        // A check succeeds when the content already matches what the script makes; files that
        // would change count as a failed check.
        report.ok = report.changed.empty();
        if (!report.ok)
            report.error =
                fmt::format("{} file(s) would change: {}", report.changed.size(), Joined(report.changed));
        return report;
    }
    for (const auto& [path, document] : *changed) {
        if (Status written = runner.Write(path, document); !written)
            return fail(fmt::format("{}: {}", script->file, written.error()));
        // Noted after each successful write, so the report of a run that fails midway tells how
        // far it came.
        report.written.push_back(path);
    }
    for (const auto& [path, bytes] : *kept) {
        if (Status written = runner.WriteKept(path, bytes); !written)
            return fail(fmt::format("{}: {}", script->file, written.error()));
        report.written.push_back(path);
    }
    return report;
}

}  // namespace engine::app
