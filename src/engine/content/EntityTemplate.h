#pragma once
// An entity template file (`{"entity": ENTITY}`): a description from which
// the content library builds independent copies. The template keeps the
// parsed description only, never live entities, so no copy can change it and
// nothing of it runs hooks.
#include "engine/content/DataAsset.h"
#include "engine/reflect/JsonDocument.h"

namespace engine::content {

class EntityTemplate final : public DataAsset {
  public:
    EntityTemplate();
    // `document` is the whole file; its "entity" member is the description.
    explicit EntityTemplate(reflect::JsonDocument document);

    // The parsed file and its ENTITY description (the value of "entity").
    // Both stay where they are for the template's life: loaders point into
    // them while building and when reporting JSON paths.
    const reflect::JsonValue& Document() const { return document_.Root(); }
    const reflect::JsonValue& Description() const { return *entity_; }
    // The name copies get unless the placement renames them.
    std::string RootName() const;

  private:
    reflect::JsonDocument document_;
    const reflect::JsonValue* entity_ = nullptr;
};

}  // namespace engine::content
