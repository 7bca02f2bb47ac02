#pragma once

namespace framework {

// Marker base of every signal: a small value struct that travels by value
// through the SignalBus. The bus keys handlers by the exact struct type a
// signal is fired under; this base never acts as a key.
struct ISignal {};

}  // namespace framework
