#include "engine/core/EngineContext.h"

#include "engine/core/Clock.h"
#include "engine/core/DestroyQueue.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"

namespace engine {

std::atomic<EngineContext*> EngineContext::current_{nullptr};

NoEngineContext::NoEngineContext()
    : std::logic_error(
          "No engine context is current: engine services exist only inside an engine::EngineContext "
          "(the host builds one for a run; a test builds its own)") {}

EngineContext::EngineContext()
    : destroyQueue_(std::make_unique<DestroyQueue>()),
      random_(std::make_unique<Random>()),
      clock_(std::make_shared<RealClock>()) {
    previous_ = current_.exchange(this, std::memory_order_acq_rel);
    runtime_.reset(new Runtime());
}

EngineContext::~EngineContext() {
    // Whatever is current now, the teardown's hooks must reach this engine.
    current_.store(this, std::memory_order_release);
    runtime_->Scenes().UnloadAll();
    runtime_->FlushDestroyed();
    // Newest first, found afresh each time: a service's destructor may reach
    // another service, even make one (which then goes in a later round).
    for (;;) {
        Slot* newest = nullptr;
        for (Slot& slot : slots_) {
            if (slot.object && (!newest || slot.order > newest->order))
                newest = &slot;
        }
        if (!newest)
            break;
        Release(*newest);
    }
    runtime_.reset();
    destroyQueue_->Clear();
    current_.store(previous_, std::memory_order_release);
}

EngineContext& EngineContext::Require() {
    EngineContext* context = current_.load(std::memory_order_acquire);
    if (!context)
        throw NoEngineContext();
    return *context;
}

std::shared_ptr<Clock> EngineContext::GetClock() const {
    std::lock_guard lock(clockMutex_);
    return clock_;
}

void EngineContext::SetClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(clockMutex_);
    clock_ = clock ? std::move(clock) : std::make_shared<RealClock>();
}

// The core access points read the current context. They are defined here,
// beside it, so the core pieces they belong to (the clock, the generator)
// stay free of the context and link on their own.
Runtime& Runtime::Current() {
    return EngineContext::Require().GetRuntime();
}

Runtime* Runtime::Find() {
    EngineContext* context = EngineContext::Current();
    return context ? context->runtime_.get() : nullptr;
}

DestroyQueue& DestroyQueue::Current() {
    return EngineContext::Require().Destroyed();
}

Random& Random::Global() {
    return EngineContext::Require().GetRandom();
}

Clock& Clock::Current() {
    EngineContext& context = EngineContext::Require();
    std::lock_guard lock(context.clockMutex_);
    return *context.clock_;
}

int EngineContext::NextServiceSlot() {
    static std::atomic<int> next{0};
    return next.fetch_add(1);
}

EngineContext::Slot& EngineContext::SlotFor(int index) {
    if (index >= static_cast<int>(slots_.size()))
        slots_.resize(static_cast<size_t>(index) + 1);
    return slots_[static_cast<size_t>(index)];
}

void EngineContext::Release(Slot& slot) {
    // Read everything first: the destructor may grow the slot table.
    void* object = std::exchange(slot.object, nullptr);
    void (*destroy)(void*) = slot.destroy;
    if (object)
        destroy(object);
}

}  // namespace engine
