#include "engine/sdk/Sdks.h"

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"

namespace engine::sdk {

namespace {
std::unique_ptr<Sdks>& Slot() {
    static std::unique_ptr<Sdks> current;
    return current;
}
}  // namespace

Sdks::Sdks(Settings initial) : settings(std::move(initial)) {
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
    auto& slot = Slot();
    if (!slot)
        slot = std::make_unique<Sdks>();
    return *slot;
}

Sdks& Sdks::BeginRun(Settings settings, const std::filesystem::path& dataDir, Runtime& runtime) {
    auto& slot = Slot();
    slot.reset();
    slot = std::make_unique<Sdks>(std::move(settings));
    if (!dataDir.empty())
        slot->journal.OpenFile(dataDir);
    slot->AttachTo(runtime);
    return *slot;
}

void Sdks::EndRun() {
    Slot().reset();
}

}  // namespace engine::sdk
