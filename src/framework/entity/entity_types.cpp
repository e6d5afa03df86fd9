/*
 * Connects the entity manager to scene files: a codec turns group settings into JSON and back, and
 * the registration exposes the manager's group list as a field, from which OnRegistered later
 * makes the groups.
 */
#include "framework/entity/entity_types.h"

#include "engine/serial/component_types.h"
#include "engine/serial/value_codec.h"
#include "framework/entity/entity_manager.h"

namespace carvex {

// An entity group in a scene file: {"name": "Effect", "instanceCapacity": 16}. Only "name" is
// required.
template <>
struct ValueCodec<EntityGroupConfig> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Custom;
  static std::string TypeName() { return "entityGroup"; }

  // Fills a local copy, so a failed read leaves out untouched. A missing instanceCapacity keeps
  // the default of 16; a negative one is accepted here and raised to 0 by AddEntityGroup.
  static bool Read(const Json& j, EntityGroupConfig& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected an entity group object, got " + DescribeJson(j));
    EntityGroupConfig c;
    for (const auto& [member, value] : j.items()) {
      ReadContext::Scope at(ctx, member);
      bool ok = true;
      if (member == "name") ok = ValueCodec<std::string>::Read(value, c.name, ctx);
      else if (member == "instanceCapacity") ok = ValueCodec<int>::Read(value, c.instanceCapacity, ctx);
      else ctx.Warn("unknown entity group member '" + member + "' ignored");
      if (!ok) return false;
    }
    if (c.name.empty()) return ctx.Fail("an entity group needs a \"name\"");
    out = std::move(c);
    return true;
  }

  // Writes both members, even when the capacity is the default.
  static Json Write(const EntityGroupConfig& c, WriteContext&) {
    Json j = Json::object();
    j["name"] = c.name;
    j["instanceCapacity"] = c.instanceCapacity;
    return j;
  }
};

void RegisterEntityTypes(ComponentTypes& types) {
  types.Register<EntityManager>("EntityManager", [](Fields<EntityManager>& f) {
    f.Field("groups", &EntityManager::groups);
  });
}

}  // namespace carvex
