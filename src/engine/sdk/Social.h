#pragma once
// Stand-in for the social SDK: initialisation, app activation and app events.
// App events before initialisation are journaled with "accepted": false.
#include <optional>
#include <string>

#include "engine/sdk/Journal.h"

namespace engine::sdk {

class Social {
  public:
    explicit Social(Journal& journal) : journal_(journal) {}

    bool IsInitialized() const { return initialized_; }
    // Initialises with no completion callbacks.
    void Init();
    void ActivateApp();
    // `parameters` is a JSON object of text keys to values.
    void LogAppEvent(const std::string& name, std::optional<double> valueToSum, const Json& parameters);

  private:
    Journal& journal_;
    bool initialized_ = false;
};

}  // namespace engine::sdk
