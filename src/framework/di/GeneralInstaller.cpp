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
        // How an exact match is stored into the member: through its handle
        // state (a Ref), through a plain function (a pointer), or by the
        // mark's checked assign.
        enum class Store : uint8_t { Assign, Ref, Pointer };
        // The last match of an In mark, for the list of that serial: every
        // component of a scene asks the same list for the same services, so
        // after the first only the match's liveness is checked (see
        // InjectionList::Serial for why that is the whole answer). While the
        // serial matches, the list passed in holds a handle to the match, so
        // its liveness flag is still allocated.
        //
        // The short path, first so that it reads one cache line: refSerial
        // is the serial when the match is of exactly the declared type and
        // the member a Ref (0 otherwise); held is the match as that handle
        // holds it, flag the match's own (read only while it is alive).
        mutable uint64_t refSerial = 0;
        mutable const engine::Liveness* matchedLiveness = nullptr;
        mutable void* matchedHeld = nullptr;
        mutable const std::shared_ptr<engine::Liveness>* matchedFlag = nullptr;
        // An In mark on a member declared as an Object class: the member's
        // offset from the Object base (fixed by the concrete class, like the
        // level's) and how an exact match is stored there.
        std::ptrdiff_t fieldOffset = 0;
        Store exactStore = Store::Assign;
        mutable bool matchedExact = false;
        mutable uint64_t matchedSerial = 0;
        mutable engine::Object* matched = nullptr;
        MarkKind kind = MarkKind::In;
        size_t level = 0;
        std::ptrdiff_t selfOffset = 0;  // levels[level].offset
        const MarkInfo* mark = nullptr;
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
// only its first mark in the order In, Get, GetChild, Find. An In mark on an
// array or list does nothing (the list holds single objects), so it is
// dropped once it has won its field.
void AddLevelMarks(Plan& plan, size_t level, void* self, engine::Object& obj,
                   const std::vector<MarkInfo>& marks) {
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
    const std::ptrdiff_t selfOffset = plan.levels[level].offset;
    for (const MarkInfo* mark : chosen) {
        if (mark->kind == MarkKind::In && mark->shape != Shape::Single)
            continue;
        Plan::Step step;
        step.kind = mark->kind;
        step.level = level;
        step.selfOffset = selfOffset;
        step.mark = mark;
        if (mark->kind == MarkKind::In && mark->refOf && mark->asHeld) {
            step.fieldOffset = reinterpret_cast<char*>(mark->refOf(self)) - reinterpret_cast<char*>(&obj);
            step.exactStore = Plan::Step::Store::Ref;
        } else if (mark->kind == MarkKind::In && mark->fieldOf && mark->storeExact) {
            step.fieldOffset = static_cast<char*>(mark->fieldOf(self)) - reinterpret_cast<char*>(&obj);
            step.exactStore = Plan::Step::Store::Pointer;
        }
        plan.steps.push_back(step);
    }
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
        AddLevelMarks(plan, index, self, obj, level.marks);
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

const Plan& BuiltPlanFor(engine::Object& obj, const std::type_info& type) {
    // Keyed by the address of the class's type_info: one per concrete class
    // (at worst two entries for one class, which changes nothing).
    static std::unordered_map<const std::type_info*, Plan> plans;
    auto it = plans.find(&type);
    if (it == plans.end())
        it = plans.emplace(&type, BuildPlan(obj)).first;
    return it->second;  // node-based map: stays valid as plans are added
}

[[gnu::always_inline]] inline const Plan& PlanFor(engine::Object& obj) {
    // Scenes are built of runs of the same class: remember the last one.
    static const std::type_info* lastType = nullptr;
    static const Plan* lastPlan = nullptr;
    const std::type_info* type = &typeid(obj);
    if (type != lastType) {
        lastPlan = &BuiltPlanFor(obj, *type);
        lastType = type;
    }
    return *lastPlan;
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

// An In mark without a remembered match for this list: looks it up, and
// remembers a match.
void ApplyIn(const Plan::Level& level, const Plan::Step& step, const InjectionList& injection,
             const engine::Component& to) {
    const MarkInfo& mark = *step.mark;
    step.matchedSerial = 0;
    step.refSerial = 0;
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
    step.matchedSerial = injection.Serial();
    step.matched = match.object;
    step.matchedExact = match.exact;
    step.matchedLiveness = match.object->LivenessFlag().get();
    if (match.exact && step.exactStore == Plan::Step::Store::Ref) {
        step.refSerial = injection.Serial();
        step.matchedHeld = mark.asHeld(match.object);
        step.matchedFlag = &match.object->LivenessFlag();
    }
}

// The short path: binds the member's handle to the remembered match.
inline void BindRef(const Plan::Step& step, char* base) {
    engine::RefBinder::Bind(*reinterpret_cast<engine::RefState*>(base + step.fieldOffset), step.matchedHeld,
                            *step.matchedFlag);
}

// A step off the short path: a searching mark, or an In mark without a
// live remembered match for this list or with one that is not bound
// through a Ref.
[[gnu::noinline]] void ApplyStep(const Plan& plan, const Plan::Step& step, char* base,
                                 const InjectionList& injection, InjectedMono& to) {
    void* self = base + step.selfOffset;
    if (step.kind != MarkKind::In) {
        ApplySearch(plan.levels[step.level], self, *step.mark, to);
        return;
    }
    if (step.matchedSerial != injection.Serial() || !step.matchedLiveness->alive) {
        ApplyIn(plan.levels[step.level], step, injection, to);
        if (step.matchedSerial != injection.Serial())
            return;  // no match: the field keeps its value
    }
    // The exact class is known only when the match is of the declared type
    // itself; one bound under it is converted by its dynamic type.
    if (step.refSerial == injection.Serial()) {
        BindRef(step, base);
    } else if (step.matchedExact && step.exactStore == Plan::Step::Store::Pointer) {
        step.mark->storeExact(base + step.fieldOffset, step.matched);
    } else {
        step.mark->assign(self, step.matched);
    }
}

// Inlined into the installer's entry points: it runs once per component
// of a scene start, and the call would cost as much as a field.
[[gnu::always_inline]] inline void InjectWithPlan(const Plan& plan, InjectedMono* to,
                                                  const InjectionList& injection) {
    if (!plan.unregistered.empty()) [[unlikely]]
        engine::Log::Error("{}", plan.unregistered);
    char* base = reinterpret_cast<char*>(static_cast<engine::Object*>(to));
    const uint64_t serial = injection.Serial();
    for (const Plan::Step& step : plan.steps) {
        if (step.refSerial == serial && step.matchedLiveness->alive) {
            BindRef(step, base);
        } else {
            ApplyStep(plan, step, base, injection, *to);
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
