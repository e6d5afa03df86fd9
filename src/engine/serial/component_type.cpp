/*
 * Turns one component type's field list into loading, saving, copying, re-pointing of references
 * and inspection. AddField builds the list; the other methods walk it or search it by name and
 * leave the value work to each FieldInfo. Read follows the members of the file, so a field the
 * file omits keeps its current value, while Write and Inspect follow the order of the list.
 */
#include "engine/serial/component_type.h"

#include "engine/core/log.h"

namespace carvex {

const FieldInfo* ComponentType::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (f->Name() == name) return f.get();
  return nullptr;
}

bool ComponentType::AddField(std::shared_ptr<const FieldInfo> field) {
  if (FindField(field->Name())) return false;
  // Set once a single field holds references; a refused duplicate returns before this and changes
  // nothing.
  hasRefs_ = hasRefs_ || field->HasRefs();
  fields_.push_back(std::move(field));
  return true;
}

bool ComponentType::Read(Component& target, const Json& object, ReadContext& ctx) const {
  if (!object.is_object()) return ctx.Fail("expected a component object, got " + DescribeJson(object));
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    ReadContext::Scope at(ctx, key);
    if (key == "enabled") {
      bool enabled = true;
      if (!ValueCodec<bool>::Read(it.value(), enabled, ctx)) return false;
      target.SetEnabled(enabled);
      continue;
    }
    const FieldInfo* field = FindField(key);
    if (!field) {
      ctx.Warn(Str("unknown field '", key, "' of ", name_, " ignored"));
      continue;
    }
    // Members read before the bad one stay applied, so false can mean a partly filled target.
    if (!field->Read(target, it.value(), ctx)) return false;
  }
  return true;
}

Json ComponentType::Write(const Component& source, WriteContext& ctx) const {
  Json out = Json::object();
  out["type"] = name_;
  // Read leaves the flag alone when this member is absent, so only the disabled state is written.
  if (!source.Enabled()) out["enabled"] = false;
  for (const auto& f : fields_) out[f->Name()] = f->Write(source, ctx);
  return out;
}

void ComponentType::CopyFields(const Component& from, Component& to) const {
  for (const auto& f : fields_) f->Copy(from, to);
  to.SetEnabled(from.Enabled());
}

void ComponentType::RemapRefs(Component& target, const ObjectMap& map) const {
  // Types without reference fields skip the walk.
  if (!hasRefs_) return;
  for (const auto& f : fields_)
    if (f->HasRefs()) f->Remap(target, map);
}

Json ComponentType::Inspect(const Component& source, WriteContext& ctx) const {
  Json out = Json::array();
  for (const auto& f : fields_) {
    Json entry = Json::object();
    entry["name"] = f->Name();
    entry["kind"] = FieldKindName(f->Kind());
    entry["type"] = f->TypeName();
    entry["value"] = f->Write(source, ctx);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace carvex
