/*
 * Sets a component's field from JSON through its registered reader, as loading content would, so
 * tests can fill in editor fields without a scene file. SetField finds the field by name among the
 * levels of the target's class and hands its reader a small load context, which answers any object
 * reference with the one object the caller supplied.
 */
#include "ui/UiTest.h"

#include "engine/reflect/LoadContext.h"
#include "engine/reflect/TypeRegistry.h"

LIMBER_REFLECT_CLASS(ui::testing::SignalRecorder, framework::InjectedMono);

namespace ui::testing {

namespace {
class OneObjectContext : public engine::reflect::LoadContext {
  public:
    explicit OneObjectContext(engine::Object* object) : object_(object) {}
    std::string error;

    // Returns false so that a reader or ResolveObject can report and fail in one statement; the
    // text ends up in SetField's failure message.
    bool Fail(const std::string& expected) override {
        error = "expected " + expected;
        return false;
    }
    void PushPath(const std::string&) override {}
    void PopPath() override {}
    bool ResolveObject(const engine::reflect::JsonValue& value,
                       const std::function<bool(const engine::Object&)>& isA, const std::string& typeName,
                       engine::Object*& out) override {
        // A null value succeeds with a null object, which is how SetRef clears a field. Any other
        // value gives the supplied object without looking at the reference's content, provided its
        // type fits.
        out = nullptr;
        if (value.is_null())
            return true;
        if (!object_ || !isA(*object_))
            return Fail("an object of type " + typeName);
        out = object_;
        return true;
    }

  private:
    engine::Object* object_;
};
}  // namespace

void SetField(engine::Object& target, const std::string& field, const engine::reflect::Json& value,
              engine::Object* object) {
    // A failed ASSERT returns from this function only; the calling test goes on.
    const engine::reflect::ClassInfo* info = engine::reflect::TypeRegistry::Instance().ClassOf(target);
    ASSERT_NE(info, nullptr) << engine::TypeNameOf(target) << " is not registered";
    bool found = false;
    info->ForEachLevel([&](const engine::reflect::ClassInfo& level) {
        // Returning from the lambda does not end the walk over the levels, so the flag makes the
        // later ones do nothing and the first match wins.
        if (found)
            return;
        // Each level's own fields: their readers expect that level's class.
        for (const engine::reflect::FieldInfo& f : level.fields) {
            if (f.name != field || found)
                continue;
            // Set before the read, so a refused value is reported once and not also as a missing
            // field.
            found = true;
            OneObjectContext ctx(object);
            const auto document = engine::reflect::JsonDocument::FromJson(value);
            EXPECT_TRUE(f.read(level.cast(&target), document.Root(), ctx)) << field << ": " << ctx.error;
        }
    });
    EXPECT_TRUE(found) << info->name << " has no field " << field;
}

}  // namespace ui::testing
