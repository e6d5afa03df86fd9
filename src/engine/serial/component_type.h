#pragma once
// ComponentType: the descriptor of one registered component type: its name in files, how to
// make one, and its fields. The same descriptor loads components from templates and scenes,
// copies them when a tree is instantiated or cloned, writes them back and lists them for the
// debug inspector.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/serial/field_info.h"
#include "engine/serial/json.h"

namespace carvex {

template <typename C>
class Fields;

class ComponentType {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  ComponentType(std::string name, std::type_index type, Factory factory)
      : name_(std::move(name)), type_(type), factory_(factory) {}

  /// The name in files ("PlayerControl").
  const std::string& Name() const { return name_; }
  std::type_index Type() const { return type_; }
  /// False for types that cannot be made on their own (abstract bases).
  bool CanCreate() const { return factory_ != nullptr; }
  /// A new component with its constructor defaults, or nullptr when it cannot be made.
  std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }

  /// Fields in the order they were described (inherited ones first).
  const std::vector<std::shared_ptr<const FieldInfo>>& FieldList() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  bool HasRefs() const { return hasRefs_; }

  /// Reads a component object of a file: {"type": ..., "enabled": ..., <field>: <value>, ...}.
  /// Members that name no field are warned about and ignored. Stops at the first bad value.
  bool Read(Component& target, const Json& object, ReadContext& ctx) const;
  /// Writes {"type": name, "enabled": false (only when disabled), <field>: <value>, ...}.
  Json Write(const Component& source, WriteContext& ctx) const;
  /// Copies every described field (and the enabled flag) from one component to another.
  void CopyFields(const Component& from, Component& to) const;
  /// Re-points every reference field of `target` that `map` knows.
  void RemapRefs(Component& target, const ObjectMap& map) const;
  /// For the debug inspector: [{"name", "kind", "type", "value"}, ...] in field order.
  Json Inspect(const Component& source, WriteContext& ctx) const;

 private:
  template <typename C>
  friend class Fields;
  friend class ComponentTypes;

  /// Returns false when a field of that name exists already.
  bool AddField(std::shared_ptr<const FieldInfo> field);

  std::string name_;
  std::type_index type_;
  Factory factory_;
  std::vector<std::shared_ptr<const FieldInfo>> fields_;
  bool hasRefs_ = false;
};

}  // namespace carvex
