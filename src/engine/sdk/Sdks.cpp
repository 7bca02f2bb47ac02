/*
 * Builds a run's set inside the engine context and keeps it moving: the constructor and each tick
 * hand the engine clock's reading to the publisher, and a runtime hook calls the tick.
 */
#include "engine/sdk/Sdks.h"

#include "engine/core/Clock.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Runtime.h"

namespace engine::sdk {

Sdks::Sdks(Settings initial) : settings(std::move(initial)) {
    // Done in the constructor, so a set made without BeginRun also gives its publisher a start
    // time.
    publisher.BeginRun(Clock::Current().MonotonicSeconds());
}

Sdks::~Sdks() = default;

void Sdks::Tick() {
    publisher.Tick(Clock::Current().MonotonicSeconds());
}

void Sdks::AttachTo(Runtime& runtime) {
    std::weak_ptr<Sdks*> weak = self_;
    runtime.AddHook(FramePhase::Input, [weak] {
        if (auto self = weak.lock())
            (*self)->Tick();
    });
}

Sdks& Sdks::Current() {
    return EngineContext::Require().Get<Sdks>();
}

Sdks& Sdks::BeginRun(Settings settings, const std::filesystem::path& dataDir) {
    EngineContext& context = EngineContext::Require();
    Sdks& sdks = context.Provide(std::make_unique<Sdks>(std::move(settings)));
    if (!dataDir.empty())
        sdks.journal.OpenFile(dataDir);
    sdks.AttachTo(context.GetRuntime());
    return sdks;
}

}  // namespace engine::sdk
