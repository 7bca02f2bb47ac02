/*
 * Journals the social calls; app activations and events carry a flag that turns true with Init.
 */
#include "engine/sdk/Social.h"

namespace engine::sdk {

void Social::Init() {
    initialized_ = true;
    journal_.Record("social", "Init");
}

void Social::ActivateApp() {
    journal_.Record("social", "ActivateApp", {{"accepted", initialized_}});
}

void Social::LogAppEvent(const std::string& name, std::optional<double> valueToSum, const Json& parameters) {
    // An absent sum is written as null, and parameters that are no object as an empty one.
    journal_.Record("social", "LogAppEvent",
                    {{"name", name},
                     {"valueToSum", valueToSum ? Json(*valueToSum) : Json(nullptr)},
                     {"parameters", parameters.is_object() ? parameters : Json::object()},
                     {"accepted", initialized_}});
}

}  // namespace engine::sdk
