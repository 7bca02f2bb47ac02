/*
 * Finds the "entity" description inside a parsed template file and reads the root's name from it;
 * one shared empty object stands in for a missing description, so Description() has something to
 * return.
 */
#include "engine/content/EntityTemplate.h"

#include "engine/reflect/Reflect.h"

namespace engine::content {

LIMBER_REFLECT_CLASS(EntityTemplate, DataAsset);

namespace {
const reflect::JsonValue& EmptyObject() {
    static const reflect::JsonDocument empty = reflect::JsonDocument::FromJson(nlohmann::json::object());
    return empty.Root();
}
}  // namespace

EntityTemplate::EntityTemplate() : entity_(&EmptyObject()) {}

EntityTemplate::EntityTemplate(reflect::JsonDocument document) : document_(std::move(document)) {
    // Searched after the move, because the pointer must refer into document_, not the parameter.
    const reflect::JsonValue* entity = document_.Root().find("entity");
    entity_ = entity ? entity : &EmptyObject();
}

std::string EntityTemplate::RootName() const {
    const reflect::JsonValue* name = entity_->find("name");
    return name && name->is_string() ? name->get<std::string>() : std::string();
}

}  // namespace engine::content
