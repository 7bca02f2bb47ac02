/*
 * Copies the injected MoneySystem's balance into the entity's text label when OnSyncStart runs.
 * Reflect registers the two references that this step reads.
 */
#include "monetization/MoneyText.h"

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "monetization/MoneySystem.h"

namespace monetization {

LIMBER_REFLECT_CLASS(MoneyText, framework::InjectedMono);

void MoneyText::Reflect(engine::reflect::Registrar<MoneyText>& r) {
    r.In("_money", &MoneyText::_money);
    r.Get("_text", &MoneyText::_text);
}

void MoneyText::OnSyncStart() {
    MoneySystem* money = _money.Get();
    engine::Text* text = _text.Get();
    // Both references are checked before use. If both are missing, the log names only the
    // MoneySystem, as it is tested first.
    if (!money || !text) {
        engine::Log::Error("MoneyText on '{}': {} missing; the balance is not shown", GetEntity()->Name(),
                           !money ? "no MoneySystem was injected," : "no text label on the entity,");
        return;
    }
    text->SetText(Format(money->PlayerMoney()));
}

}  // namespace monetization
