#pragma once
// What MoneyText writes into: a text label on its entity. The engine's user
// interface text component takes this place once it exists; until then any
// component with a settable text can stand there.
#include <string>

namespace monetization {

class MoneyLabel {
  public:
    virtual ~MoneyLabel() = default;
    virtual void SetText(const std::string& text) = 0;
};

}  // namespace monetization
