#pragma once
// Stand-in for the attribution SDK: a configuration with the app token, a
// component that hosts the SDK in the scene, start, and event tracking.
// Events tracked before a successful start are journaled with
// "accepted": false. The app token is an account value: journal lines show
// it redacted.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/sdk/Journal.h"

namespace engine::sdk {

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

class AttributionConfig {
  public:
    AttributionConfig(std::string appToken, AttributionEnvironment environment, bool allowSuppressLogLevel)
        : appToken_(std::move(appToken)),
          environment_(environment),
          allowSuppressLogLevel_(allowSuppressLogLevel) {}

    void SetLogLevel(AttributionLogLevel level) { logLevel_ = level; }
    void SetSendInBackground(bool on) { sendInBackground_ = on; }

    const std::string& AppToken() const { return appToken_; }
    AttributionEnvironment Environment() const { return environment_; }
    bool AllowSuppressLogLevel() const { return allowSuppressLogLevel_; }
    AttributionLogLevel LogLevel() const { return logLevel_; }
    bool SendInBackground() const { return sendInBackground_; }

  private:
    std::string appToken_;
    AttributionEnvironment environment_;
    bool allowSuppressLogLevel_;
    AttributionLogLevel logLevel_ = AttributionLogLevel::Info;
    bool sendInBackground_ = false;
};

struct AttributionEvent {
    std::string eventToken;
};

class Attribution {
  public:
    explicit Attribution(Journal& journal) : journal_(journal) {}

    bool IsStarted() const { return started_; }
    // Refuses (with a warning) a configuration without an app token.
    void Start(const AttributionConfig& config);
    void TrackEvent(const AttributionEvent& event);
    // Journals the component's arrival; called by AttributionComponent.
    void OnComponentAdded(const std::string& entityName);

  private:
    Journal& journal_;
    bool started_ = false;
};

// The SDK's presence in the scene. It has no behaviour of its own here.
class AttributionComponent : public Behaviour {
  public:
    void Awake() override;
};

const char* ToString(AttributionEnvironment environment);
const char* ToString(AttributionLogLevel level);

}  // namespace engine::sdk
