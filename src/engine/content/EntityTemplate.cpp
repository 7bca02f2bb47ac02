#include "engine/content/EntityTemplate.h"

#include "engine/reflect/Reflect.h"

namespace engine::content {

LIMBER_REFLECT_CLASS(EntityTemplate, DataAsset);

namespace {
const nlohmann::json& EmptyObject() {
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}
}  // namespace

EntityTemplate::EntityTemplate() : entity_(&EmptyObject()) {}

EntityTemplate::EntityTemplate(nlohmann::json document) : document_(std::move(document)) {
    const auto it = document_.is_object() ? document_.find("entity") : document_.end();
    entity_ = it != document_.end() ? &*it : &EmptyObject();
}

std::string EntityTemplate::RootName() const {
    const auto it = entity_->find("name");
    return it != entity_->end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace engine::content
