#pragma once
// The outside-SDK stand-ins of one run, with their settings and the journal
// they share. Nothing leaves the machine: every call lands in the journal.
//
// The set belongs to the current engine context. A run begins with BeginRun
// (the host calls it before the start-up hooks, so handlers attached there
// belong to the run's set) and ends with the context. A context whose owner
// began no run hands out a set with default settings and a journal kept in
// memory only, so code that reaches an SDK in a unit test of one component
// never meets a missing object.
//
// The set advances at the input phase of every frame of the runtime it was
// started for: the publisher's initialisation and the end of adverts are
// decided there, on the engine clock.
//
// Main thread only.
#include <filesystem>
#include <memory>

#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/Haptics.h"
#include "engine/sdk/Journal.h"
#include "engine/sdk/Mediation.h"
#include "engine/sdk/Publisher.h"
#include "engine/sdk/Settings.h"
#include "engine/sdk/Social.h"

namespace engine {
class Runtime;
}

namespace engine::sdk {

class Sdks {
  public:
    explicit Sdks(Settings initial = {});
    ~Sdks();
    Sdks(const Sdks&) = delete;
    Sdks& operator=(const Sdks&) = delete;

    // Declared first: the stand-ins read them for their whole life. Tests may
    // change settings between calls.
    Settings settings;
    Journal journal;

    Mediation mediation{journal};
    Publisher publisher{journal, settings, mediation};
    AnalyticsSdk analyticsSdk{journal};
    Attribution attribution{journal};
    Social social{journal};
    Haptics haptics{journal};

    // Advances timed behaviour to the engine clock's now.
    void Tick();

    // The current engine context's set.
    static Sdks& Current();
    // Replaces the current context's set with a fresh one for a run:
    // `settings`, a journal file in `dataDir` (memory only when empty),
    // ticking with the context's frames from now on.
    static Sdks& BeginRun(Settings settings, const std::filesystem::path& dataDir);

  private:
    void AttachTo(Runtime& runtime);

    // The frame hook holds a weak copy: the hook of a set that is gone stays
    // on its runtime as a no-op (the runtime may itself be gone, so it is not
    // touched again).
    std::shared_ptr<Sdks*> self_ = std::make_shared<Sdks*>(this);
};

}  // namespace engine::sdk
