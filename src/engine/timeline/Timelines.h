#pragma once
// The frame's side of timeline players: advances every playing player in
// the Timeline phase and runs the deferred evaluations in EndOfFrame. One
// per engine context, made on first use; players join it when they wake
// and leave it when they are destroyed. Main thread only.
#include <vector>

namespace engine {
class Runtime;
}

namespace engine::timeline {

class TimelinePlayer;

class Timelines {
  public:
    explicit Timelines(Runtime& runtime);
    Timelines();
    ~Timelines();
    Timelines(const Timelines&) = delete;
    Timelines& operator=(const Timelines&) = delete;

    static Timelines& Current();

    void Add(TimelinePlayer* player);
    void Remove(TimelinePlayer* player);

  private:
    void AdvanceAll();
    void EvaluateDeferred();
    void Compact();

    Runtime* runtime_;
    int advanceHook_ = 0;
    int deferredHook_ = 0;
    // Removal while a hook walks the list only clears the entry; the list is
    // compacted once no walk runs. Players added meanwhile wait for the next walk.
    std::vector<TimelinePlayer*> players_;
    int walking_ = 0;
    bool holes_ = false;
};

}  // namespace engine::timeline
