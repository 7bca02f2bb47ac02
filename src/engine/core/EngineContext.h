#pragma once
// One engine: every service a run is made of, built and torn down in one
// place. The host owns one for the run; a test or the editor builds its own
// and drops it, and nothing of it is left behind.
//
//   engine::EngineContext engine;         // current from here on
//   engine.GetRuntime().Scenes().LoadScene("scenes/a.json");
//   auto& input = engine.Provide(std::make_unique<engine::InputState>());
//   ...                                   // ~EngineContext: scenes unloaded,
//                                         // services gone, previous context back
//
// Validity. A context is current from its construction until its
// destruction; contexts nest like scopes (the newest is current, and its
// destruction makes the one before it current again), so they must be
// destroyed in reverse order of construction. Every engine access point
// (`Runtime::Current()`, `Input::Current()`, `Prefs::Current()`,
// `ContentLibrary::Current()`, `EventSystem::Current()`, `Clock::Current()`,
// `Random::Global()`, `sdk::Sdks::Current()`, ...) reads the current
// context, with one rule: a service the owner did not provide is made with
// its defaults on first use and lives as long as the context. Outside any
// context there is no engine, and an access point throws `NoEngineContext`
// (a programming error, e.g. a test that forgot to build one).
//
// Core services (runtime, destroy queue, clock, random numbers) always
// exist. Services of the layers above core (input, prefs, content, the event
// system, the SDK stand-ins, the renderer) are kept by type, so core knows
// none of them: `Provide<T>` installs one, `Find<T>` reads it or null,
// `Get<T>` reads it or makes the default one.
//
// Teardown order: the loaded scenes are unloaded and destroyed first, while
// every service still exists (destruction hooks may reach them); then the
// services go in reverse order of their provision; then the core services.
//
// The process keeps only what static initialisers fill (the reflection
// table, start-up hooks) and the log's sinks; everything else is per context.
//
// Main thread only, except `Clock()`: the save worker reads the clock while
// the main thread may swap it.
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

class Runtime;
class DestroyQueue;
class Clock;
class Random;

class NoEngineContext : public std::logic_error {
  public:
    NoEngineContext();
};

class EngineContext {
  public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Makes a context current for a scope and then restores the one before,
    // e.g. to step one of two live engines (the editor's edit and play).
    class Use {
      public:
        explicit Use(EngineContext& context)
            : previous_(current_.exchange(&context, std::memory_order_acq_rel)) {}
        ~Use() { current_.store(previous_, std::memory_order_release); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

      private:
        EngineContext* previous_;
    };

    // The current context, or null outside one.
    static EngineContext* Current() { return current_.load(std::memory_order_acquire); }
    // The current context; throws NoEngineContext outside one.
    static EngineContext& Require();

    Runtime& GetRuntime() { return *runtime_; }
    DestroyQueue& Destroyed() { return *destroyQueue_; }
    Random& GetRandom() { return *random_; }
    // A RealClock until one is installed; headless runs install a VirtualClock.
    std::shared_ptr<Clock> GetClock() const;
    void SetClock(std::shared_ptr<Clock> clock);  // null: back to a RealClock

    // Installs `service` as this context's T, replacing (and destroying) an
    // earlier one. Returns it; valid until the context goes or T is replaced.
    template <typename T>
    T& Provide(std::unique_ptr<T> service) {
        T* raw = service.get();
        Slot& slot = SlotFor(ServiceSlot<T>());
        Release(slot);
        slot.object = raw;
        slot.destroy = [](void* p) { delete static_cast<T*>(p); };
        slot.order = nextOrder_++;
        service.release();
        return *raw;
    }
    template <typename T>
    T* Find() const {
        const int index = ServiceSlot<T>();
        return index < static_cast<int>(slots_.size()) ? static_cast<T*>(slots_[index].object) : nullptr;
    }
    template <typename T>
    T& Get() {
        if (T* found = Find<T>())
            return *found;
        return Provide(std::make_unique<T>());
    }

  private:
    friend class Clock;
    friend class Runtime;
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
        long order = 0;  // provision order; teardown runs it backwards
    };
    static int NextServiceSlot();
    template <typename T>
    static int ServiceSlot() {
        static const int index = NextServiceSlot();
        return index;
    }
    Slot& SlotFor(int index);
    static void Release(Slot& slot);

    static std::atomic<EngineContext*> current_;
    EngineContext* previous_ = nullptr;

    std::unique_ptr<DestroyQueue> destroyQueue_;
    std::unique_ptr<Random> random_;
    mutable std::mutex clockMutex_;
    std::shared_ptr<Clock> clock_;
    std::vector<Slot> slots_;
    long nextOrder_ = 0;
    // Last member: built after, and destroyed before, everything above.
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace engine
