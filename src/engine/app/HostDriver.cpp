#include "engine/app/HostDriver.h"

#include <map>

namespace engine::app {
namespace {

// A function-local table, so registration from any static initialiser finds
// it constructed.
std::map<std::string, HostDriverFactory>& Drivers() {
    static std::map<std::string, HostDriverFactory> drivers;
    return drivers;
}

}  // namespace

bool RegisterHostDriver(const std::string& name, HostDriverFactory factory) {
    Drivers()[name] = std::move(factory);
    return true;
}

const HostDriverFactory* FindHostDriver(const std::string& name) {
    const auto& drivers = Drivers();
    const auto it = drivers.find(name);
    return it == drivers.end() ? nullptr : &it->second;
}

}  // namespace engine::app
