#pragma once
// Sample: a SingleMono, offered to `In` marks wherever it stands, moved by
// another component.
#include "framework/di/SingleMono.h"

namespace framework::samples {

class PlayerSingle : public SingleMono {
  public:
    void MoveUp();
    void MoveDown();
    void MoveLeft();
    void MoveRight();

    static void Reflect(engine::reflect::Registrar<PlayerSingle>& r);
};

}  // namespace framework::samples
