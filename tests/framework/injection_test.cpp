/*
 * Checks how a MonoDI container fills the marked fields of InjectedMono components, subscribes
 * their marked signal handlers and runs their start-up steps. Small component classes declare the
 * marks and write what happens to them into the shared Trace, which the fixture clears before each
 * test. A typical test builds its entities inside an activation batch, lets the batch end so that
 * creation hooks inject the clients, then steps a frame so that the container runs the waiting
 * start-up steps. Fields, trace order and logged errors are then compared. The last two tests
 * cover the entity search and the element type helper on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/reflect/Reflect.h"
#include "framework/FrameworkTest.h"
#include "framework/di/InjectCameraInCanvas.h"
#include "framework/di/MonoDI.h"
#include "framework/di/SingleMono.h"
#include "framework/utils/EntityUtils.h"
#include "framework/utils/TypeHelperExtensions.h"

namespace {

using engine::Entity;
using engine::Ref;
using framework::MonoDI;
using framework::testing::Trace;
using Calls = std::vector<std::string>;

struct DiPing : framework::ISignal {};

// No class binds itself under this interface with BindAs, so In leaves a field of this type alone.
// The searching marks and EntityUtils::Find still match it through ordinary C++ inheritance.
class IDiService {
  public:
    virtual ~IDiService() = default;
};
// DiServiceB derives from DiServiceA so that a test can tell an exact class match from a match
// that accepts derived classes. These service classes are not registered for reflection, and
// injection has to find them all the same.
class DiServiceA : public engine::Behaviour {};
class DiServiceB : public DiServiceA {};
class DiServiceC : public engine::Behaviour, public IDiService {};
class DiServiceD : public engine::Behaviour {};
class DiMissing : public engine::Behaviour {};

// A non-null starting value for a field. A field that injection skipped still holds this address,
// while one that was overwritten with nothing holds null, so the two outcomes can be told apart.
IDiService* InterfaceSentinel() {
    static DiServiceC sentinel;
    return &sentinel;
}
DiMissing* MissingSentinel() {
    static DiMissing sentinel;
    return &sentinel;
}

class DiSingle : public framework::SingleMono {};
LIMBER_REFLECT_CLASS(DiSingle, framework::SingleMono);
class DiLateSingle : public framework::SingleMono {};
LIMBER_REFLECT_CLASS(DiLateSingle, framework::SingleMono);

// Records its start-up steps under its entity's name.
class DiClient : public framework::InjectedMono {
  public:
    Ref<DiServiceA> _a;
    DiServiceA* _aPointer = nullptr;
    Ref<DiServiceB> _b;
    IDiService* _iface = InterfaceSentinel();
    Ref<DiSingle> _single;
    // Carries two marks that would give different objects in the first test: Find would give the
    // service on the early root, In the one on the system entity.
    Ref<DiServiceA> _multi;

    framework::SignalBus* Bus() const { return _signalBus.Get(); }
    void OnPing(DiPing) { Record("OnPing"); }
    void OnPingInCode(DiPing) { Record("OnPingInCode"); }

    void Start() override { Record("Start"); }

    static void Reflect(engine::reflect::Registrar<DiClient>& r) {
        r.In("_a", &DiClient::_a);
        r.In("_aPointer", &DiClient::_aPointer);
        r.In("_b", &DiClient::_b);
        r.In("_iface", &DiClient::_iface);
        r.In("_single", &DiClient::_single);
        // Two marks on one field: In counts, though Find comes first.
        r.Find("_multi", &DiClient::_multi);
        r.In("_multi", &DiClient::_multi);
        r.Sub("OnPing", &DiClient::OnPing);
    }

  protected:
    // Entries read entity name, dot, step, as in "a.OnSyncStart". Tests rely on distinct entity
    // names to tell clients of one class apart.
    void Record(const std::string& step) { Trace().push_back(GetEntity()->Name() + "." + step); }
    // The step is recorded before the callback runs, so the trace shows it even when the callback
    // throws.
    void OnSyncStart() override {
        Record("OnSyncStart");
        if (onSyncStart)
            onSyncStart();
    }
    void OnSyncAfterStart() override { Record("OnSyncAfterStart"); }
    // The entry is written before the first suspension, so it shows when the routine was started,
    // not when it finished.
    engine::Routine OnSyncLastCallRoutine() override {
        Record("routine");
        co_await engine::NextFrame{};
    }

  public:
    // Optional extra work for the start-up step. It has to be set before the step runs, which is
    // why tests assign it inside the activation batch, straight after adding the component.
    std::function<void()> onSyncStart;
};
LIMBER_REFLECT_CLASS(DiClient, framework::InjectedMono);

// Never registered: the installer falls back to DiClient's marks.
class DiUnregistered : public DiClient {};

// Several fields start with a value that is neither null nor empty, so a test can see whether a
// mark overwrote the field or left it alone.
class DiSearcher : public framework::InjectedMono {
  public:
    Ref<DiServiceA> getOne;
    std::vector<DiServiceA*> getAll;
    std::vector<DiMissing*> getNone{nullptr};
    DiMissing* getMissing = MissingSentinel();
    IDiService* getIface = nullptr;
    Ref<DiServiceD> childOne;
    std::vector<DiServiceD*> childAll;
    Ref<DiServiceC> findOne;
    std::vector<DiServiceC*> findAll;
    // Each list starts with one null element. A size of 1 afterwards proves that the mark neither
    // filled nor cleared it.
    engine::reflect::List<DiServiceA*> getList{nullptr}, childList{nullptr}, findList{nullptr};

    static void Reflect(engine::reflect::Registrar<DiSearcher>& r) {
        r.Get("getOne", &DiSearcher::getOne);
        r.Get("getAll", &DiSearcher::getAll);
        r.Get("getNone", &DiSearcher::getNone);
        r.Get("getMissing", &DiSearcher::getMissing);
        r.Get("getIface", &DiSearcher::getIface);
        r.GetChild("childOne", &DiSearcher::childOne);
        r.GetChild("childAll", &DiSearcher::childAll);
        r.Find("findOne", &DiSearcher::findOne);
        r.Find("findAll", &DiSearcher::findAll);
        r.Get("getList", &DiSearcher::getList);
        r.GetChild("childList", &DiSearcher::childList);
        r.Find("findList", &DiSearcher::findList);
    }
};
LIMBER_REFLECT_CLASS(DiSearcher, framework::InjectedMono);

// Asks for the same class through both marks, to separate In, which reads the container's prepared
// list, from Find, which searches the scene.
class DiLateClient : public framework::InjectedMono {
  public:
    Ref<DiLateSingle> viaIn, viaFind;
    static void Reflect(engine::reflect::Registrar<DiLateClient>& r) {
        r.In("viaIn", &DiLateClient::viaIn);
        r.Find("viaFind", &DiLateClient::viaFind);
    }
};
LIMBER_REFLECT_CLASS(DiLateClient, framework::InjectedMono);

class DiBaseHandler : public framework::InjectedMono {
  public:
    virtual void OnPing(DiPing) { Trace().push_back("base"); }
    static void Reflect(engine::reflect::Registrar<DiBaseHandler>& r) {
        r.Sub("OnPing", &DiBaseHandler::OnPing);
    }
};
LIMBER_REFLECT_CLASS(DiBaseHandler, framework::InjectedMono);
// Base and derived class both mark OnPing, and the method is virtual. If both marks were
// subscribed, one signal would reach the derived override twice.
class DiDerivedHandler : public DiBaseHandler {
  public:
    void OnPing(DiPing) override { Trace().push_back("derived"); }
    static void Reflect(engine::reflect::Registrar<DiDerivedHandler>& r) {
        r.Sub("OnPing", &DiDerivedHandler::OnPing);
    }
};
LIMBER_REFLECT_CLASS(DiDerivedHandler, DiBaseHandler);

// Bound under interfaces: a service by its own registration, one through its
// registered base, and a SingleMono that the container lists twice.
class IDiBound {
  public:
    virtual ~IDiBound() = default;
};
class IDiCounted {
  public:
    virtual ~IDiCounted() = default;
};
class IDiUnbound {
  public:
    virtual ~IDiUnbound() = default;
};
class DiBoundService : public engine::Behaviour, public IDiBound {
  public:
    static void Reflect(engine::reflect::Registrar<DiBoundService>& r) { r.BindAs<IDiBound>(); }
};
LIMBER_REFLECT_CLASS(DiBoundService, engine::Behaviour);
class DiBoundDerived : public DiBoundService {};
LIMBER_REFLECT_CLASS(DiBoundDerived, DiBoundService);
class DiBoundSingle : public framework::SingleMono, public IDiCounted {
  public:
    static void Reflect(engine::reflect::Registrar<DiBoundSingle>& r) { r.BindAs<IDiCounted>(); }
};
LIMBER_REFLECT_CLASS(DiBoundSingle, framework::SingleMono);

// Not a component, only an object with an address that can serve as the starting value of the
// unbound field.
struct DiUnboundValue : IDiUnbound {};
IDiUnbound* UnboundSentinel() {
    static DiUnboundValue sentinel;
    return &sentinel;
}

class DiInterfaceClient : public framework::InjectedMono {
  public:
    Ref<IDiBound> viaRef;
    IDiBound* viaPointer = nullptr;
    Ref<IDiCounted> counted;
    IDiUnbound* unbound = UnboundSentinel();
    static void Reflect(engine::reflect::Registrar<DiInterfaceClient>& r) {
        r.In("viaRef", &DiInterfaceClient::viaRef);
        r.In("viaPointer", &DiInterfaceClient::viaPointer);
        r.In("counted", &DiInterfaceClient::counted);
        r.In("unbound", &DiInterfaceClient::unbound);
    }
};
LIMBER_REFLECT_CLASS(DiInterfaceClient, framework::InjectedMono);

// Start-up steps overridden in each way the container must notice: any one
// of the three, with any access, or only in a registered base.
class DiStartsOnly : public framework::InjectedMono {
  public:
    void OnSyncStart() override { Trace().push_back(GetEntity()->Name() + ".OnSyncStart"); }
};
LIMBER_REFLECT_CLASS(DiStartsOnly, framework::InjectedMono);
class DiAfterStartOnly : public framework::InjectedMono {
  private:
    void OnSyncAfterStart() override { Trace().push_back(GetEntity()->Name() + ".OnSyncAfterStart"); }
};
LIMBER_REFLECT_CLASS(DiAfterStartOnly, framework::InjectedMono);
class DiRoutineOnly : public framework::InjectedMono {
  protected:
    engine::Routine OnSyncLastCallRoutine() override {
        Trace().push_back(GetEntity()->Name() + ".routine");
        co_return;
    }
};
LIMBER_REFLECT_CLASS(DiRoutineOnly, framework::InjectedMono);
class DiInheritsSteps : public DiStartsOnly {};
LIMBER_REFLECT_CLASS(DiInheritsSteps, DiStartsOnly);

// Creates an entity holding one component. Outside an activation batch the creation hook, and with
// it injection, runs before this returns; inside one it waits for the batch to end.
template <typename T>
T* Add(const std::string& name, Entity* parent = nullptr) {
    Entity* e = parent ? Entity::Create(name, &parent->GetTransform()) : Entity::Create(name);
    return e->AddComponent<T>();
}

// Used with ".Start" to drop the engine's own Start entries. The dot matters: "a.Start" is
// removed, while "a.OnSyncStart" and "a.OnSyncAfterStart" stay because their dot is followed by
// "On".
Calls Without(const Calls& calls, const std::string& fragment) {
    Calls out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [&](const std::string& s) { return s.find(fragment) == std::string::npos; });
    return out;
}

struct InjectionTest : framework::testing::FrameworkTest {
    // Both pointers are null until AddSystem runs, and a second call replaces them. After a test
    // unloads the scene they refer to destroyed objects until AddSystem is called again.
    MonoDI* container = nullptr;
    Entity* system = nullptr;

    // The system entity, built inside the caller's batch.
    void AddSystem() {
        container = Add<MonoDI>("system");
        system = container->GetEntity();
    }
    size_t HandlersOfPing() { return container->Signals().HandlerCount(typeid(DiPing)); }
};

TEST_F(InjectionTest, InjectionListOrderAndExactClassMatchingForIn) {
    DiServiceA *earlyA, *systemA, *hiddenA;
    DiServiceB* systemB;
    DiServiceC* servicesC;
    DiSingle *underSystem, *elsewhere;
    DiClient* client;
    {
        // Activation waits until this scope closes, so the whole scene exists before the first
        // creation hook runs. Without the batch, components would be hooked up one by one, some
        // before the container's services are in place.
        engine::Runtime::ActivationBatch batch(rt);
        earlyA = Add<DiServiceA>("early");
        AddSystem();
        systemB = system->AddComponent<DiServiceB>();  // listed before the exact A
        systemA = system->AddComponent<DiServiceA>();
        Entity* services = Entity::Create("services", &system->GetTransform());
        servicesC = services->AddComponent<DiServiceC>();
        // Sits below the system entity and is also a SingleMono, so it enters the list by both
        // routes. That gives the repeated entry in the expected list and the one logged error.
        underSystem = services->AddComponent<DiSingle>();
        Entity* hidden = Entity::Create("hidden", &system->GetTransform());
        hidden->SetActive(false);
        hiddenA = hidden->AddComponent<DiServiceA>();
        elsewhere = Add<DiSingle>("elsewhere");
        client = Add<DiClient>("client");
    }
    std::vector<engine::Object*> listed;
    for (const Ref<engine::Object>& ref : container->ToInject().Objects())
        listed.push_back(ref.Get());
    const std::vector<engine::Object*> expected = {
        container,   systemB,     systemA,
        servicesC,   underSystem,                          // the system entity, depth first
        underSystem, elsewhere,   &container->Signals()};  // every SingleMono of the scene, then the bus
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Errors("SingleMono should not be put in System.prefab, please use regular MonoBehaviour!"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), hiddenA), 0);

    EXPECT_EQ(client->_a.Get(), systemA) << "exactly DiServiceA, not the derived B listed before it";
    EXPECT_EQ(client->_aPointer, systemA) << "a plain pointer member the same";
    EXPECT_EQ(client->_b.Get(), systemB);
    EXPECT_EQ(client->_iface, InterfaceSentinel()) << "an interface field never matches; it keeps its value";
    // The two DiSingle objects are underSystem and elsewhere. The system entity's subtree is
    // listed before the scene-wide SingleMono objects, so underSystem comes first.
    EXPECT_EQ(client->_single.Get(), underSystem) << "the first listed of two objects of one class wins";
    EXPECT_EQ(client->_multi.Get(), systemA) << "In counts before Find (which would give the early root's)";
    EXPECT_NE(client->_multi.Get(), earlyA);
    EXPECT_EQ(client->Bus(), &container->Signals());
}

TEST_F(InjectionTest, SearchingMarksOverwriteFillArraysAndRefuseLists) {
    DiServiceA* ownA;
    DiServiceB* ownB;
    DiServiceC *ownC, *earlyC, *servicesC;
    DiServiceD *inactiveD, *activeD;
    DiSearcher* searcher;
    {
        engine::Runtime::ActivationBatch batch(rt);
        earlyC = Add<DiServiceC>("early");
        AddSystem();
        servicesC = Entity::Create("services", &system->GetTransform())->AddComponent<DiServiceC>();
        Entity* own = Entity::Create("searcher");
        ownB = own->AddComponent<DiServiceB>();
        ownA = own->AddComponent<DiServiceA>();
        ownC = own->AddComponent<DiServiceC>();
        Entity* sleeping = Entity::Create("sleeping", &own->GetTransform());
        // The inactive child is created before the active one, so the single-object search and the
        // array search must give different answers: inactiveD for childOne, only activeD for
        // childAll.
        sleeping->SetActive(false);
        inactiveD = sleeping->AddComponent<DiServiceD>();
        activeD = Add<DiServiceD>("awake", own);
        Entity* hiddenRoot = Entity::Create("hiddenRoot");
        hiddenRoot->SetActive(false);
        hiddenRoot->AddComponent<DiServiceC>();
        // Added after the three services, which sit on the entity in the order B, A, C. Get
        // follows that order, so getOne is B, and getAll is B then A, because C does not derive
        // from A.
        searcher = own->AddComponent<DiSearcher>();
    }
    EXPECT_EQ(searcher->getOne.Get(), ownB) << "Get takes the type or derived";
    EXPECT_EQ(searcher->getAll, (std::vector<DiServiceA*>{ownB, ownA}));
    EXPECT_TRUE(searcher->getNone.empty()) << "an array with nothing found is empty, not left as it was";
    EXPECT_EQ(searcher->getMissing, nullptr) << "searching marks overwrite with none";
    EXPECT_EQ(searcher->getIface, ownC) << "implementing an interface counts as derived from it";
    EXPECT_EQ(searcher->childOne.Get(), inactiveD) << "one object: inactive entities are searched";
    EXPECT_EQ(searcher->childAll, (std::vector<DiServiceD*>{activeD})) << "an array skips inactive subtrees";
    EXPECT_EQ(searcher->findOne.Get(), earlyC);
    // Roots come in creation order: early, the system entity with its services child, then
    // searcher. The component under hiddenRoot is left out because its entity is inactive.
    EXPECT_EQ(searcher->findAll, (std::vector<DiServiceC*>{earlyC, servicesC, ownC}));

    for (const auto* list : {&searcher->getList, &searcher->childList, &searcher->findList})
        EXPECT_EQ(list->size(), 1u) << "a generic list is left as it was";
    // Three list fields give three errors in two different wordings, so the counts 2 and 1
    // together show that each field was refused once.
    EXPECT_EQ(Errors("No support for list"), 2);
    EXPECT_EQ(Errors("Not support for list"), 1);
    EXPECT_EQ(Errors("DiSearcher.childList"), 1) << "the error names the field";
}

TEST_F(InjectionTest, StartUpWaitsForTheContainerThenRunsTwoPassesInCreationHookOrder) {
    Entity* c;
    {
        engine::Runtime::ActivationBatch batch(rt);
        Add<DiClient>("a");
        Add<DiClient>("b");
        c = Add<DiClient>("c")->GetEntity();
        AddSystem();  // last: the first client's creation hook finds the container
    }
    EXPECT_TRUE(Trace().empty()) << "nothing starts before the container's first frame";
    EXPECT_FALSE(container->WasStart());
    // Inactive when OnSyncStartInternal runs: after-start step, but no routine.
    c->SetActive(false);
    Step();
    // The first pass runs OnSyncStart on every waiting component. The second goes through them
    // again and runs OnSyncAfterStart and then the routine on each before moving on, so a.routine
    // comes before b.OnSyncAfterStart.
    EXPECT_EQ(Without(Trace(), ".Start"),
              (Calls{"a.OnSyncStart", "b.OnSyncStart", "c.OnSyncStart", "a.OnSyncAfterStart", "a.routine",
                     "b.OnSyncAfterStart", "b.routine", "c.OnSyncAfterStart"}));
    EXPECT_TRUE(container->WasStart());
    EXPECT_EQ(Errors(), 0) << "no routine is attempted on the inactive entity";
}

TEST_F(InjectionTest, ComponentsCreatedLaterStartInsideTheirCreationHook) {
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        // Created by a start-up step of the first-frame pass: a further round.
        Add<DiClient>("spawner")->onSyncStart = [] { Add<DiClient>("spawned"); };
    }
    Step();
    // The component created during the first pass does not join the passes under way. All steps of
    // spawner finish first, including its routine, and then spawned gets both passes in a round of
    // its own.
    EXPECT_EQ(Without(Trace(), ".Start"),
              (Calls{"spawner.OnSyncStart", "spawner.OnSyncAfterStart", "spawner.routine",
                     "spawned.OnSyncStart", "spawned.OnSyncAfterStart", "spawned.routine"}));

    Trace().clear();
    // The container has already had its first frame, so nothing is queued any more: injection and
    // all three steps happen during this call. Only the engine's Start is left for the next Step.
    DiClient* late = Add<DiClient>("late");
    EXPECT_EQ(Trace(), (Calls{"late.OnSyncStart", "late.OnSyncAfterStart", "late.routine"}))
        << "all inside AddComponent";
    EXPECT_EQ(late->Bus(), &container->Signals());
    Step();
    EXPECT_EQ(Trace().back(), "late.Start");

    // A SingleMono made after the list was built is never offered to In.
    DiLateSingle* single = Add<DiLateSingle>("lateSingle");
    DiLateClient* lateClient = Add<DiLateClient>("lateClient");
    EXPECT_EQ(lateClient->viaIn.Get(), nullptr);
    EXPECT_EQ(lateClient->viaFind.Get(), single);
}

TEST_F(InjectionTest, AThrowingStartUpStepIsLoggedAndThePassGoesOn) {
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        Add<DiClient>("a");
        // The throw leaves b's first step unfinished, but b keeps its place: c still starts, and b
        // still gets its after-start step and its routine in the second pass.
        Add<DiClient>("b")->onSyncStart = [] { throw std::runtime_error("boom"); };
        Add<DiClient>("c");
    }
    Step();
    // The message gives class, step, entity name and the exception's text, enough to find the
    // failing component among several of one class.
    EXPECT_EQ(Errors("DiClient.OnSyncStart failed on 'b': boom"), 1);
    EXPECT_EQ(Without(Trace(), ".Start"),
              (Calls{"a.OnSyncStart", "b.OnSyncStart", "c.OnSyncStart", "a.OnSyncAfterStart", "a.routine",
                     "b.OnSyncAfterStart", "b.routine", "c.OnSyncAfterStart", "c.routine"}));
    EXPECT_TRUE(container->WasStart());
}

// The pending list holds plain pointers: whichever of a waiting component
// and its container goes first must not leave the other pointing at freed
// memory (the sanitizers catch it when it does).
TEST_F(InjectionTest, WaitingComponentsAndTheirContainerMayGoInAnyOrderBeforeTheFirstFrame) {
    DiClient *gone, *twice;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        Add<DiClient>("a");
        gone = Add<DiClient>("gone");
        twice = Add<DiClient>("twice");
        Add<DiClient>("d");
    }
    // Destroyed while it still waits in the container's list, so its entry has to go with it;
    // otherwise the first frame would call into a destroyed component.
    rt.DestroyComponentNow(gone);
    container->FixDependencies(twice);  // queued again: started once, from its new place
    Step();
    // The queue began as a, gone, twice, d. Destroying gone and queueing twice again leaves a, d,
    // twice, with each component started exactly once.
    EXPECT_EQ(Without(Trace(), ".Start"),
              (Calls{"a.OnSyncStart", "d.OnSyncStart", "twice.OnSyncStart", "a.OnSyncAfterStart", "a.routine",
                     "d.OnSyncAfterStart", "d.routine", "twice.OnSyncAfterStart", "twice.routine"}));

    rt.Scenes().UnloadAll();
    rt.Scenes().CreateScene("another");
    Trace().clear();
    DiClient* waiting;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        waiting = Add<DiClient>("waiting");
    }
    // The reverse order: the container goes first, so the waiting component must no longer refer
    // to it when it is destroyed on the next line. With no container left, the frame that follows
    // starts nothing.
    rt.DestroyComponentNow(container);
    rt.DestroyComponentNow(waiting);
    Step();
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(Errors(), 0);
}

// Classes that keep every start-up step at its default are not queued at
// all; one that overrides any of them must be, whichever way it does.
TEST_F(InjectionTest, AClassOverridingAnyStartUpStepIsStartedHoweverItOverrides) {
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        Add<DiStartsOnly>("starts");
        Add<DiAfterStartOnly>("after");
        Add<DiRoutineOnly>("routine");
        Add<DiInheritsSteps>("inherits");
    }
    Step();
    // The order follows the passes, not creation. after was added second but comes third, because
    // its step belongs to the second pass, while inherits runs in the first through its base
    // class.
    EXPECT_EQ(Trace(), (Calls{"starts.OnSyncStart", "inherits.OnSyncStart", "after.OnSyncAfterStart",
                              "routine.routine"}));
    Trace().clear();
    Add<DiAfterStartOnly>("late");
    EXPECT_EQ(Trace(), (Calls{"late.OnSyncAfterStart"})) << "started inside its creation hook";
}

TEST_F(InjectionTest, AnEntityInactiveAtLoadIsInjectedAndStartedWhenFirstActivated) {
    DiClient* sleeper;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        sleeper = Add<DiClient>("sleeper");
        // Deactivated inside the batch, so the entity is already inactive when the batch ends and
        // its creation hook does not run. Deactivating it after the batch would be the case of c
        // in the start-up test instead.
        sleeper->GetEntity()->SetActive(false);
    }
    Step(2);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(sleeper->Bus(), nullptr) << "no creation hook yet";
    // The container started during the frames above, so activation runs the creation hook, fills
    // the fields and performs all the start-up steps before this call returns.
    sleeper->GetEntity()->SetActive(true);
    EXPECT_EQ(Trace(), (Calls{"sleeper.OnSyncStart", "sleeper.OnSyncAfterStart", "sleeper.routine"}));
    EXPECT_EQ(sleeper->Bus(), &container->Signals());
}

TEST_F(InjectionTest, DestroyingAComponentRemovesItsMarkedHandlersAndNothingElse) {
    DiClient* x;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        x = Add<DiClient>("x");
        Add<DiClient>("y");
    }
    Step();
    // Subscribed by hand rather than through a mark, and therefore not removed along with the
    // marked handlers when x is destroyed. The three handlers are x's mark, y's mark and this one,
    // and they fire in that order.
    container->Signals().Sub<DiPing>(x, &DiClient::OnPingInCode);
    EXPECT_EQ(HandlersOfPing(), 3u);
    Trace().clear();
    container->Signals().Fire(DiPing{});
    EXPECT_EQ(Trace(), (Calls{"x.OnPing", "y.OnPing", "x.OnPingInCode"}));

    engine::Object::Destroy(x->GetEntity());
    Step();
    EXPECT_EQ(HandlersOfPing(), 2u) << "the handler subscribed in code stays";
    Trace().clear();
    // Firing is what drops the handler of the destroyed target: the count is 2 before this call
    // and 1 after it, leaving only y's marked handler.
    container->Signals().Fire(DiPing{});
    EXPECT_EQ(Trace(), (Calls{"y.OnPing"})) << "but is never called on the destroyed target";
    EXPECT_EQ(HandlersOfPing(), 1u);

    container->ClearAll();
    EXPECT_EQ(HandlersOfPing(), 0u);
}

TEST_F(InjectionTest, AnOverriddenMarkedHandlerIsSubscribedOnce) {
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        Add<DiDerivedHandler>("handler");
    }
    // No frame has been stepped, so this also shows that marked handlers are subscribed by the
    // creation hook and do not wait for the start-up passes.
    container->Signals().Fire(DiPing{});
    EXPECT_EQ(Trace(), (Calls{"derived"}));
}

TEST_F(InjectionTest, MisconfigurationsAreLoggedAndNothingCrashes) {
    // No container in the scene.
    DiClient* orphan = Add<DiClient>("orphan");
    EXPECT_EQ(Errors("No MonoDI in the loaded scenes"), 1);
    EXPECT_EQ(orphan->Bus(), nullptr);
    Step();

    // A class that never registered gets the marks of its registered base.
    DiServiceA* a;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        a = system->AddComponent<DiServiceA>();
    }
    // The container has not had its first frame yet, but fields are filled in the creation hook,
    // so they can be checked straight away without a Step.
    DiUnregistered* unregistered = Add<DiUnregistered>("unregistered");
    EXPECT_EQ(Errors("is not registered for injection"), 1);
    EXPECT_EQ(unregistered->_a.Get(), a);
    EXPECT_EQ(unregistered->Bus(), &container->Signals());
}

TEST_F(InjectionTest, AnInterfaceFieldIsFilledByTheOneServiceBoundUnderIt) {
    DiBoundDerived* bound;
    DiBoundSingle* single;
    DiInterfaceClient* client;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        bound = system->AddComponent<DiBoundDerived>();  // bound through its registered base
        single = Add<DiBoundSingle>("single", system);   // listed twice, counted once
        client = Add<DiInterfaceClient>("client");
    }
    EXPECT_EQ(client->viaRef.Get(), bound);
    EXPECT_EQ(client->viaPointer, bound);
    EXPECT_EQ(client->counted.Get(), single);
    EXPECT_EQ(client->unbound, UnboundSentinel()) << "no service bound under it: left as it was";
    // DiBoundSingle reaches the list twice, below the system entity and as a SingleMono. Services
    // are counted by object, so this is not taken for two services bound under one interface.
    EXPECT_EQ(Errors("bound under"), 0);

    // The handle follows the implementing object's life.
    engine::Object::Destroy(bound->GetEntity());
    Step();
    // Ref gives null once its target is destroyed. The plain viaPointer is not cleared by that, so
    // it must not be used from here on.
    EXPECT_EQ(client->viaRef.Get(), nullptr);
}

// Every client of a class asks the same list for the same services, so the
// installer remembers each match: a remembered match must give way when its
// object is destroyed, and must not carry over to another container's list.
TEST_F(InjectionTest, ARememberedMatchGivesWayToDestructionAndToAnotherContainer) {
    DiServiceA *first, *second;
    DiClient* early;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        first = system->AddComponent<DiServiceA>();
        second = Add<DiServiceA>("second", system);
        early = Add<DiClient>("early");
    }
    // Filling this client makes the installer remember first as the match for DiServiceA, which
    // the two steps that follow have to undo.
    EXPECT_EQ(early->_a.Get(), first);
    engine::Object::Destroy(first);
    Step();
    DiClient* late = Add<DiClient>("late");  // after the start-up pass: filled at once
    EXPECT_EQ(late->_a.Get(), second) << "the next exact match once the first is gone";
    EXPECT_EQ(late->_aPointer, second);

    rt.Scenes().UnloadAll();
    Step();
    rt.Scenes().CreateScene("another");
    DiServiceA* other;
    DiClient* elsewhere;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        other = system->AddComponent<DiServiceA>();
        elsewhere = Add<DiClient>("elsewhere");
    }
    // The match remembered from the old scene was second, whose container is gone. The new client
    // must get the service from the new container's list instead.
    EXPECT_EQ(elsewhere->_a.Get(), other);
    EXPECT_EQ(elsewhere->Bus(), &container->Signals());
}

TEST_F(InjectionTest, TwoServicesBoundUnderOneInterfaceLeaveTheFieldAndNameBoth) {
    DiInterfaceClient* client;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        Add<DiBoundService>("left", system);
        Add<DiBoundDerived>("right", system);
        client = Add<DiInterfaceClient>("client");
    }
    // Neither candidate is chosen, not even the one listed first, so both fields keep the null
    // they started with.
    EXPECT_EQ(client->viaRef.Get(), nullptr);
    EXPECT_EQ(client->viaPointer, nullptr);
    // Of the client's four fields only viaRef and viaPointer ask for IDiBound. Nothing is bound
    // under the interfaces of the other two, and that logs no such error.
    EXPECT_EQ(Errors("bound under"), 2) << "one error per field";
    EXPECT_EQ(Errors("DiInterfaceClient.viaRef on 'client': DiBoundService on 'left' and DiBoundDerived on "
                     "'right' are both bound under"),
              1);
}

TEST_F(InjectionTest, AfterItsStartUpStepTheCanvasDrawsForTheCameraOfTheScenesCameraHandler) {
    engine::Camera* camera;
    engine::Canvas* canvas;
    {
        engine::Runtime::ActivationBatch batch(rt);
        AddSystem();
        Entity* cameraEntity = Entity::Create("camera");
        camera = cameraEntity->AddComponent<engine::Camera>();
        cameraEntity->AddComponent<framework::CameraHandler>();
        Entity* canvasEntity = Entity::Create("canvas");
        canvas = canvasEntity->AddComponent<engine::Canvas>();
        canvasEntity->AddComponent<framework::InjectCameraInCanvas>();
    }
    // Creation hooks have run by now, but the camera is assigned in a start-up step, so the canvas
    // has none until the first frame.
    EXPECT_EQ(canvas->WorldCamera(), nullptr);
    Step();
    EXPECT_EQ(canvas->WorldCamera(), camera);
}

TEST_F(InjectionTest, EntityUtilsFindWalksTheActiveSceneInHierarchyOrder) {
    Entity* root = Entity::Create("root");
    Entity* child = Entity::Create("child", &root->GetTransform());
    DiServiceC* childC = child->AddComponent<DiServiceC>();
    DiServiceA* rootA = root->AddComponent<DiServiceA>();  // own components come before children's
    Entity* off = Entity::Create("off", &root->GetTransform());
    off->SetActive(false);
    Add<DiServiceA>("underOff", off);
    DiServiceB* secondB = Add<DiServiceB>("second");
    // rootA was added after childC but belongs to the parent, and secondB is on a later root. The
    // component below off is skipped with its inactive parent, and secondB matches as a derived
    // class.
    EXPECT_EQ(framework::EntityUtils::Find<DiServiceA>(), (std::vector<DiServiceA*>{rootA, secondB}));
    EXPECT_EQ(framework::EntityUtils::Find<IDiService>(), (std::vector<IDiService*>{childC}));
}

TEST(TypeHelperExtensions, GetEnumeratedTypeGivesTheElementOrFirstArgument) {
    using framework::TypeHelperExtensions;
    // A null expected value means that the type has no element type to report.
    struct Case {
        const char* type;
        const std::type_info* got;
        const std::type_info* expected;
    };
    const Case cases[] = {
        {"int[4]", TypeHelperExtensions::GetEnumeratedType<int[4]>(), &typeid(int)},
        {"std::array", TypeHelperExtensions::GetEnumeratedType<std::array<float, 2>>(), &typeid(float)},
        {"std::vector", TypeHelperExtensions::GetEnumeratedType<std::vector<DiServiceA*>>(),
         &typeid(DiServiceA*)},
        {"reflect::List", TypeHelperExtensions::GetEnumeratedType<engine::reflect::List<Ref<DiServiceA>>>(),
         &typeid(Ref<DiServiceA>)},
        {"a generic of two", TypeHelperExtensions::GetEnumeratedType<std::pair<char, int>>(), &typeid(char)},
        {"not generic", TypeHelperExtensions::GetEnumeratedType<DiServiceA>(), nullptr},
        {"a scalar", TypeHelperExtensions::GetEnumeratedType<int>(), nullptr},
    };
    for (const Case& k : cases) {
        // The null cases are handled apart because the comparison below dereferences both
        // pointers. ASSERT_NE ends the test when a type is missing, where EXPECT_NE would go on to
        // a null dereference.
        if (!k.expected) {
            EXPECT_EQ(k.got, nullptr) << k.type;
        } else {
            ASSERT_NE(k.got, nullptr) << k.type;
            // Compares the type_info objects and not their addresses, since C++ does not promise
            // one address per type.
            EXPECT_EQ(*k.got, *k.expected) << k.type;
        }
    }
}

}  // namespace
