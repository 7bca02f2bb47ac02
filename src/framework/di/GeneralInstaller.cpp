#include "framework/di/GeneralInstaller.h"

#include <cstdint>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/reflect/TypeRegistry.h"
#include "framework/di/InjectedMono.h"
#include "framework/di/InjectionList.h"
#include "framework/signals/SignalBus.h"

namespace framework {
namespace {

using engine::reflect::ClassInfo;
using engine::reflect::HandlerInfo;
using engine::reflect::MarkInfo;
using engine::reflect::MarkKind;
using engine::reflect::Shape;

// What the installer does for one concrete class, worked out on its first
// object and reused: the registration table is fixed once static
// initialisation is over.
struct Plan {
    struct Level {
        const ClassInfo* info;
        // Offset of the level's subobject from the Object base. Fixed for a
        // given concrete class, so the marks' `self` needs no cast per object.
        std::ptrdiff_t offset;
    };
    struct Step {
        size_t level;
        const MarkInfo* mark;
        // The last match of an In mark, for the list of that serial: every
        // component of a scene asks the same list for the same services, so
        // after the first only the match's liveness is checked (see
        // InjectionList::Serial for why that is the whole answer).
        mutable uint64_t matchedSerial = 0;
        mutable size_t matchedIndex = 0;
        mutable bool matchedExact = false;
    };
    std::vector<Level> levels;
    std::vector<Step> steps;
    std::vector<const HandlerInfo*> handlers;
    // Set for a class that never registered; reported at every injection,
    // like the other configuration faults.
    std::string unregistered;
};

int Depth(const ClassInfo& info) {
    int depth = 0;
    info.ForEachLevel([&](const ClassInfo&) { ++depth; });
    return depth;
}

// The registered class of `obj`: its own, or for a class that never
// registered, the most derived registered class it is an instance of (and
// `note` says so).
const ClassInfo* RegisteredClassOf(engine::Object& obj, std::string& note) {
    const engine::reflect::TypeRegistry& registry = engine::reflect::TypeRegistry::Instance();
    if (const ClassInfo* exact = registry.ClassOf(obj))
        return exact;
    const ClassInfo* best = nullptr;
    int bestDepth = 0;
    for (const ClassInfo* info : registry.All()) {
        if (info->isStruct || !info->cast || !info->cast(&obj))
            continue;
        const int depth = Depth(*info);
        if (depth > bestDepth) {
            best = info;
            bestDepth = depth;
        }
    }
    note =
        fmt::format("Class {} is not registered for injection; its own marks are not read{}",
                    engine::TypeNameOf(obj), best ? " (using those of " + best->name + ")" : std::string());
    return best;
}

// Appends the marks of one level, a field marked several times counting
// only its first mark in the order In, Get, GetChild, Find.
void AddLevelMarks(Plan& plan, size_t level, const std::vector<MarkInfo>& marks) {
    std::vector<const MarkInfo*> chosen;
    for (const MarkInfo& mark : marks) {
        bool merged = false;
        for (const MarkInfo*& kept : chosen) {
            if (kept->field == mark.field) {
                if (mark.kind < kept->kind)
                    kept = &mark;
                merged = true;
                break;
            }
        }
        if (!merged)
            chosen.push_back(&mark);
    }
    for (const MarkInfo* mark : chosen)
        plan.steps.push_back({level, mark, 0, 0, false});
}

Plan BuildPlan(engine::Object& obj) {
    Plan plan;
    const ClassInfo* info = RegisteredClassOf(obj, plan.unregistered);
    if (!info)
        return plan;
    info->ForEachLevel([&](const ClassInfo& level) {
        void* self = level.cast ? level.cast(&obj) : nullptr;
        if (!self)
            return;
        const size_t index = plan.levels.size();
        plan.levels.push_back({&level, static_cast<char*>(self) - reinterpret_cast<char*>(&obj)});
        AddLevelMarks(plan, index, level.marks);
        for (const HandlerInfo& handler : level.handlers) {
            bool overridden = false;
            for (const HandlerInfo* seen : plan.handlers) {
                overridden = overridden || (seen->method == handler.method && seen->signalType &&
                                            handler.signalType && *seen->signalType == *handler.signalType);
            }
            if (!overridden)
                plan.handlers.push_back(&handler);
        }
    });
    return plan;
}

const Plan& PlanFor(engine::Object& obj) {
    // Keyed by the address of the class's type_info: one per concrete class
    // (at worst two entries for one class, which changes nothing).
    // Scenes are built of runs of the same class: remember the last one.
    static std::unordered_map<const std::type_info*, Plan> plans;
    static const std::type_info* lastType = nullptr;
    static const Plan* lastPlan = nullptr;
    const std::type_info* type = &typeid(obj);
    if (type == lastType)
        return *lastPlan;
    auto it = plans.find(type);
    if (it == plans.end())
        it = plans.emplace(type, BuildPlan(obj)).first;
    lastType = type;
    lastPlan = &it->second;  // node-based map: stays valid as plans are added
    return it->second;
}

void ListNotSupported(const char* text, const Plan::Level& level, const MarkInfo& mark,
                      const engine::Component& to) {
    engine::Log::Error("{}: {}.{} on '{}'", text, level.info->name, mark.field,
                       to.GetEntity() ? to.GetEntity()->Name() : std::string());
}

void FindInLoadedScenes(const MarkInfo& mark, std::vector<engine::Component*>& out, bool firstOnly) {
    engine::Runtime* runtime = engine::Runtime::Find();
    if (!runtime)
        return;
    const engine::Entity::Match match = [&mark](const engine::Component& c) { return mark.isA(c); };
    for (const auto& scene : runtime->Scenes().Scenes()) {
        if (firstOnly) {
            if (engine::Component* c = scene->FindActive(match)) {
                out.push_back(c);
                return;
            }
        } else {
            scene->CollectActive(match, out);
        }
    }
}

void ApplySearch(const Plan::Level& level, void* self, const MarkInfo& mark, engine::Component& to) {
    engine::Entity* entity = to.GetEntity();
    const engine::Entity::Match match = [&mark](const engine::Component& c) { return mark.isA(c); };
    if (mark.shape == Shape::List) {
        ListNotSupported(mark.kind == MarkKind::GetChild ? "Not support for list" : "No support for list",
                         level, mark, to);
        return;
    }
    std::vector<engine::Component*> found;
    const bool single = mark.shape == Shape::Single;
    switch (mark.kind) {
        case MarkKind::Get:
            if (single) {
                if (engine::Component* c = entity->FindComponent(match))
                    found.push_back(c);
            } else {
                entity->CollectComponents(match, found);
            }
            break;
        case MarkKind::GetChild:
            if (single) {
                if (engine::Component* c = entity->FindComponentInChildren(match, true))
                    found.push_back(c);
            } else {
                entity->CollectComponentsInChildren(match, false, found);
            }
            break;
        case MarkKind::Find:
            FindInLoadedScenes(mark, found, single);
            break;
        case MarkKind::In:
            return;
    }
    if (single) {
        mark.assign(self, found.empty() ? nullptr : found.front());
    } else {
        mark.assignAll(self, std::vector<engine::Object*>(found.begin(), found.end()));
    }
}

std::string Describe(const engine::Object& object) {
    const auto* component = dynamic_cast<const engine::Component*>(&object);
    const engine::Entity* entity = component ? component->GetEntity() : nullptr;
    return fmt::format("{} on '{}'", engine::TypeNameOf(object), entity ? entity->Name() : object.Name());
}

void ApplyIn(const Plan::Level& level, void* self, const Plan::Step& step, const InjectionList& injection,
             const engine::Component& to) {
    const MarkInfo& mark = *step.mark;
    if (mark.shape != Shape::Single)
        return;  // the list holds single objects; an array never matches
    engine::Object* object = nullptr;
    bool exact = false;
    if (step.matchedSerial == injection.Serial())
        object = injection.LiveAt(step.matchedIndex);
    if (object) {
        exact = step.matchedExact;
    } else {
        const InjectionList::Match match = injection.Lookup(*mark.declaredType);
        if (!match.object) {
            if (match.ambiguous[0]) {
                engine::Log::Error(
                    "{}.{} on '{}': {} and {} are both bound under {}; the field is left as it was",
                    level.info->name, mark.field, to.GetEntity() ? to.GetEntity()->Name() : "",
                    Describe(*match.ambiguous[0]), Describe(*match.ambiguous[1]),
                    engine::DemangledName(*mark.declaredType));
            }
            return;
        }
        object = match.object;
        exact = match.exact;
        step.matchedSerial = injection.Serial();
        step.matchedIndex = match.index;
        step.matchedExact = match.exact;
    }
    // The exact class is known only when the match is of the declared type
    // itself; one bound under it is converted by its dynamic type.
    if (exact && mark.assignExact) {
        mark.assignExact(self, object);
    } else {
        mark.assign(self, object);
    }
}

void InjectWithPlan(const Plan& plan, InjectedMono* to, const InjectionList& injection) {
    if (!plan.unregistered.empty())
        engine::Log::Error("{}", plan.unregistered);
    char* base = reinterpret_cast<char*>(static_cast<engine::Object*>(to));
    for (const Plan::Step& step : plan.steps) {
        const Plan::Level& level = plan.levels[step.level];
        void* self = base + level.offset;
        if (step.mark->kind == MarkKind::In) {
            ApplyIn(level, self, step, injection, *to);
        } else {
            ApplySearch(level, self, *step.mark, *to);
        }
    }
}

}  // namespace

void GeneralInstaller::Inject(InjectedMono* to, const InjectionList& injection) const {
    if (!to)
        return;
    InjectWithPlan(PlanFor(*to), to, injection);
}

void GeneralInstaller::Install(InjectedMono* to, const InjectionList& injection, SignalBus& signalBus) const {
    if (!to)
        return;
    const Plan& plan = PlanFor(*to);
    InjectWithPlan(plan, to, injection);
    for (const HandlerInfo* handler : plan.handlers)
        signalBus.Sub(*handler->signalType, to, handler);
}

void GeneralInstaller::SubscribeSignals(SignalBus& signalBus, engine::Object* to) const {
    if (!to)
        return;
    for (const HandlerInfo* handler : PlanFor(*to).handlers)
        signalBus.Sub(*handler->signalType, to, handler);
}

void GeneralInstaller::UnSubscribeSignals(SignalBus& signalBus, engine::Object* to) const {
    if (!to)
        return;
    for (const HandlerInfo* handler : PlanFor(*to).handlers)
        signalBus.UnSub(*handler->signalType, to, handler);
}

}  // namespace framework
