#include "engine/app/AuthoringRunner.h"

#include <fmt/format.h>
#include <stdlib.h>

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
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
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
    for (json op : operations) {
        const json::json_pointer pointer(op.at("path").get<std::string>());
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

class Runner {
  public:
    Runner(const AuthoringScript& script, Host& host)
        : script_(script), host_(host), library_(host.Content()), writer_(library_) {}

    // Plays every step; the first failure as "<script>: <where> (<op>): <what>".
    Status PlaySteps() {
        for (const AuthoringStep& step : script_.steps) {
            const bool tracked = step.op != Op::Frames && step.op != Op::Load;
            std::map<std::string, json> before;
            if (tracked)
                before = Documents();
            if (Status done = Play(step); !done)
                return MakeError("{}: {} ({}): {}", script_.file, step.where, step.opName, done.error());
            if (tracked)
                Track(before, Documents());
        }
        return {};
    }

    // The files the tracked changes alter, with their new documents.
    Result<std::map<std::string, json>> ChangedFiles() {
        std::map<std::string, json> out;
        for (const auto& [path, operations] : changes_) {
            Result<json> file = ReadContentFile(path);
            if (!file)
                return Error{file.error()};
            Result<json> changed = ApplyChanges(*file, operations, path);
            if (!changed)
                return Error{changed.error()};
            if (*changed != *file)
                out.emplace(path, std::move(*changed));
        }
        return out;
    }

    Status Write(const std::string& path, const json& document) {
        return writer_.WriteDocument(path, document);
    }

  private:
    Status Play(const AuthoringStep& step) {
        switch (step.op) {
            case Op::Frames:
                for (int i = 0; i < step.frames; ++i)
                    host_.StepFrame();
                return {};
            case Op::Load:
                return LoadScene(step.scene);
            case Op::Transform:
                return SetTransform(step);
            case Op::CopyPosition: {
                Result<Entity*> from = FindEntity(step.from, "from");
                if (!from)
                    return Error{from.error()};
                Result<Entity*> to = FindEntity(step.to, "to");
                if (!to)
                    return Error{to.error()};
                (*to)->GetTransform().SetPosition((*from)->GetTransform().Position());
                return {};
            }
            case Op::Field:
                return SetField(step);
            case Op::Button:
                return PressButton(step);
            case Op::Call:
                return CallMethod(step);
        }
        return {};
    }

    Status LoadScene(const std::string& path) {
        SceneManager& scenes = host_.GetRuntime().Scenes();
        const int loads = scenes.LoadCount();
        ErrorWatch errors;
        scenes.LoadScene(path);
        host_.StepFrame();
        if (scenes.LoadCount() == loads || !scenes.ActiveScene())
            return MakeError("the scene \"{}\" did not load: {}", path,
                             errors.FirstError().value_or("see the log above"));
        return {};
    }

    Scene& ActiveScene() { return *host_.GetRuntime().Scenes().ActiveScene(); }

    Result<Entity*> FindEntity(const std::string& path, const char* key) {
        Scene& scene = ActiveScene();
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
    Result<Target> FindComponent(const AuthoringStep& step) {
        Result<Entity*> entity = FindEntity(step.entity, "entity");
        if (!entity)
            return Error{entity.error()};
        const auto& registry = reflect::TypeRegistry::Instance();
        const reflect::ClassInfo* wanted = registry.Find(step.component);
        std::vector<std::string> present;
        for (const auto& c : (*entity)->Components()) {
            const reflect::ClassInfo* info = registry.ClassOf(*c);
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

    Status SetTransform(const AuthoringStep& step) {
        Result<Entity*> entity = FindEntity(step.entity, "entity");
        if (!entity)
            return Error{entity.error()};
        Transform& t = (*entity)->GetTransform();
        if (step.position)
            step.world ? t.SetPosition(*step.position) : t.SetLocalPosition(*step.position);
        if (step.rotation)
            step.world ? t.SetEulerAngles(*step.rotation) : t.SetLocalEulerAngles(*step.rotation);
        if (step.scale)
            t.SetLocalScale(*step.scale);
        return {};
    }

    Status SetField(const AuthoringStep& step) {
        Result<Target> target = FindComponent(step);
        if (!target)
            return Error{target.error()};
        std::vector<std::string> names;
        bool found = false;
        target->info->ForEachLevel([&](const reflect::ClassInfo& level) {
            for (const reflect::FieldInfo& f : level.fields) {
                names.push_back(f.name);
                found = found || f.name == step.field;
            }
        });
        if (!found)
            return MakeError("field: {} has no field \"{}\" (its fields: {})", target->info->name, step.field,
                             Joined(names));
        return library_.ApplyFields(*target->component, json{{step.field, step.value}}, "value");
    }

    // Runs `invoke` on the script's behalf: what it throws or logs as an error
    // is the step's failure.
    template <typename F>
    Status Guarded(const std::string& what, F&& invoke) {
        ErrorWatch errors;
        try {
            invoke();
        } catch (const std::exception& e) {
            return MakeError("{} threw: {}", what, e.what());
        } catch (...) {
            return MakeError("{} threw", what);
        }
        if (std::optional<std::string> error = errors.FirstError())
            return MakeError("{} logged an error: {}", what, *error);
        return {};
    }

    Status PressButton(const AuthoringStep& step) {
        Result<Target> target = FindComponent(step);
        if (!target)
            return Error{target.error()};
        const reflect::ButtonInfo* button = nullptr;
        std::vector<std::string> labels;
        target->info->ForEachLevel([&](const reflect::ClassInfo& level) {
            for (const reflect::ButtonInfo& b : level.buttons) {
                labels.push_back("\"" + b.label + "\"");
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
        Result<Target> target = FindComponent(step);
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
        const json& a = step.argument;
        const bool fits =
            (method->arg == Arg::None && a.is_null()) || (method->arg == Arg::Bool && a.is_boolean()) ||
            (method->arg == Arg::Int && a.is_number_integer()) ||
            (method->arg == Arg::Float && a.is_number()) || (method->arg == Arg::String && a.is_string());
        if (!fits) {
            static const char* const kinds[] = {"no argument",    "true or false",
                                                "a whole number", "a number",
                                                "a string",       "an object (not possible from a script)"};
            return MakeError("argument: {} takes {}", step.method, kinds[static_cast<int>(method->arg)]);
        }
        return Guarded(fmt::format("the method \"{}\"", step.method),
                       [&] { method->invoke(target->component, a, nullptr); });
    }

    // The open scene and every loaded data asset as the writers would write
    // them, by content path. Templates are left out: steps edit copies,
    // which the scene's document holds.
    std::map<std::string, json> Documents() {
        std::map<std::string, json> out;
        if (Scene* scene = host_.GetRuntime().Scenes().ActiveScene(); scene && !scene->Path().empty())
            out.emplace(scene->Path(), library_.SaveScene(*scene));
        for (content::DataAsset* asset : library_.LoadedAssets()) {
            if (asset->Path().empty() || dynamic_cast<content::EntityTemplate*>(asset))
                continue;
            if (Result<json> document = writer_.Document(*asset))
                out.emplace(asset->Path(), std::move(*document));
        }
        return out;
    }

    void Track(const std::map<std::string, json>& before, const std::map<std::string, json>& after) {
        for (const auto& [path, now] : after) {
            const auto was = before.find(path);
            json operations;
            if (was != before.end()) {
                operations = json::diff(was->second, now);
            } else {
                // Loaded by this step: what the step did is its difference
                // from the file.
                Result<json> file = ReadContentFile(path);
                operations = file ? json::diff(*file, now) : json::array();
            }
            json& all = changes_[path];
            if (all.is_null())
                all = json::array();
            for (json& op : operations)
                all.push_back(std::move(op));
        }
    }

    Result<json> ReadContentFile(const std::string& path) {
        Result<fs::path> target = writer_.TargetOf(path);
        if (!target)
            return Error{target.error()};
        Result<std::string> text = ReadFile(*target);
        if (!text)
            return Error{text.error()};
        return content::ParseContentJson(*text, path);
    }

    const AuthoringScript& script_;
    Host& host_;
    content::ContentLibrary& library_;
    content::AssetWriter writer_;
    std::map<std::string, json> changes_;  // content path -> JSON Patch operations, in step order
};

}  // namespace

std::string AuthoringReport::Line() const {
    if (!ok && !check)
        return fmt::format("authoring: failed, nothing {}written", written.empty() ? "" : "more ");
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
    auto fail = [&](std::string message) {
        Log::Error(message);
        report.ok = false;
        report.error = std::move(message);
        return report;
    };
    Result<AuthoringScript> script = AuthoringScript::Load(scriptPath);
    if (!script)
        return fail(script.error());

    ScratchFolder scratch;
    options.headless = true;
    options.scene = script->scene;
    options.frames.reset();
    options.autoplay = false;
    options.driver.clear();
    options.inputFile.clear();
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
    std::unique_ptr<RenderLoop> render;
    if (window)
        render = std::make_unique<RenderLoop>(host, std::move(window));
    EngineContext::Use use(host.Engine());
    {
        ErrorWatch errors;
        host.StepFrame();
        SceneManager& scenes = host.GetRuntime().Scenes();
        if (scenes.LoadCount() == 0 || !scenes.ActiveScene())
            return fail(fmt::format("{}: scene: \"{}\" did not load: {}", script->file, script->scene,
                                    errors.FirstError().value_or("see the log above")));
    }

    Runner runner(*script, host);
    if (Status played = runner.PlaySteps(); !played)
        return fail(played.error());
    Result<std::map<std::string, json>> changed = runner.ChangedFiles();
    if (!changed)
        return fail(fmt::format("{}: {}", script->file, changed.error()));
    for (const auto& [path, document] : *changed)
        report.changed.push_back(path);
    if (check) {
        report.ok = report.changed.empty();
        if (!report.ok)
            report.error =
                fmt::format("{} file(s) would change: {}", report.changed.size(), Joined(report.changed));
        return report;
    }
    for (const auto& [path, document] : *changed) {
        if (Status written = runner.Write(path, document); !written)
            return fail(fmt::format("{}: {}", script->file, written.error()));
        report.written.push_back(path);
    }
    return report;
}

}  // namespace engine::app
