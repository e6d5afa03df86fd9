/*
 * Teaches the component reader to build a form manager from scene data. The codec turns each JSON
 * entry of a group list into a FormGroupConfig and back, and the registration function ties field
 * names to the members that hold them.
 */
#include "framework/ui/form_types.h"

#include "engine/serial/component_types.h"
#include "engine/serial/value_codec.h"
#include "framework/ui/form_manager.h"

namespace carvex {

// A UI group in a scene file: {"name": "Popup", "depth": 2}. Only "name" is required.
template <>
struct ValueCodec<FormGroupConfig> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Custom;
  static std::string TypeName() { return "uiGroup"; }

  // Members are gathered in a local copy, and `out` is assigned only after all of them were read
  // and the name check passed, so a bad entry leaves `out` untouched. An unknown member only
  // warns; {"name": "Popup"} alone is accepted and keeps the depth a fresh FormGroupConfig has.
  static bool Read(const Json& j, FormGroupConfig& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a UI group object, got " + DescribeJson(j));
    FormGroupConfig c;
    for (const auto& [member, value] : j.items()) {
      ReadContext::Scope at(ctx, member);
      bool ok = true;
      if (member == "name") ok = ValueCodec<std::string>::Read(value, c.name, ctx);
      else if (member == "depth") ok = ValueCodec<int>::Read(value, c.depth, ctx);
      else ctx.Warn("unknown UI group member '" + member + "' ignored");
      if (!ok) return false;
    }
    if (c.name.empty()) return ctx.Fail("a UI group needs a \"name\"");
    out = std::move(c);
    return true;
  }

  static Json Write(const FormGroupConfig& c, WriteContext&) {
    Json j = Json::object();
    j["name"] = c.name;
    j["depth"] = c.depth;
    return j;
  }
};

void RegisterFormTypes(ComponentTypes& types) {
  types.Register<FormManager>("FormManager", [](Fields<FormManager>& f) {
    f.Field("groups", &FormManager::groups);
    f.Field("groupHelperType", &FormManager::groupHelperType);
    f.Field("instanceRoot", &FormManager::instanceRoot);
    f.Field("instanceCapacity", &FormManager::instanceCapacity);
  });
  types.Register<FormGroupHelper>("FormGroupHelper");
  types.Register<FormLogic>("FormLogic");
}

}  // namespace carvex
