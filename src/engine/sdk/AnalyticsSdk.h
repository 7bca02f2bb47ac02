#pragma once
// Stand-in for the game-analytics SDK: initialisation, progression events
// and design events. Events sent before initialisation are journaled with
// "accepted": false and otherwise dropped, as the real service drops them.
#include <string>

#include "engine/sdk/Journal.h"

namespace engine::sdk {

enum class ProgressionStatus { Start, Complete, Fail };

class AnalyticsSdk {
  public:
    explicit AnalyticsSdk(Journal& journal) : journal_(journal) {}

    bool IsInitialized() const { return initialized_; }
    void Initialize();
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression);
    void AddDesignEvent(const std::string& eventName);

  private:
    Journal& journal_;
    bool initialized_ = false;
};

const char* ToString(ProgressionStatus status);

}  // namespace engine::sdk
