#pragma once
// FieldInfo: one described field of a component type: its name in files, its kind, and how to
// read, write, copy and re-point it on any component of that type. MemberField binds one to a
// data member through its ValueCodec.

#include <string>
#include <type_traits>
#include <utility>

#include "engine/scene/component.h"
#include "engine/serial/field_kind.h"
#include "engine/serial/json.h"
#include "engine/serial/object_map.h"
#include "engine/serial/read_context.h"
#include "engine/serial/value_codec.h"
#include "engine/serial/write_context.h"

namespace carvex {

class FieldInfo {
 public:
  FieldInfo(std::string name, FieldKind kind, FieldKind elementKind, std::string typeName,
            bool hasRefs)
      : name_(std::move(name)),
        typeName_(std::move(typeName)),
        kind_(kind),
        elementKind_(elementKind),
        hasRefs_(hasRefs) {}
  virtual ~FieldInfo() = default;

  /// The member name in files ("force").
  const std::string& Name() const { return name_; }
  FieldKind Kind() const { return kind_; }
  /// The kind of each element of a list; None otherwise.
  FieldKind ElementKind() const { return elementKind_; }
  /// "float", "list<Ref<SceneObject>>", "asset<template>", "PlayerControl::KnifeState".
  const std::string& TypeName() const { return typeName_; }
  /// Holds Refs that must be re-pointed when a tree is copied.
  bool HasRefs() const { return hasRefs_; }

  /// Sets the field of `target` from `value`; on failure records it in `ctx` and leaves the
  /// field as it was.
  virtual bool Read(Component& target, const Json& value, ReadContext& ctx) const = 0;
  virtual Json Write(const Component& source, WriteContext& ctx) const = 0;
  /// Copies the value from one component of the type to another.
  virtual void Copy(const Component& from, Component& to) const = 0;
  /// Re-points the references of `target` that `map` knows to their copies.
  virtual void Remap(Component& target, const ObjectMap& map) const = 0;

 private:
  std::string name_;
  std::string typeName_;
  FieldKind kind_;
  FieldKind elementKind_;
  bool hasRefs_;
};

/// A FieldInfo for the data member `member` (of `Owner`, C itself or a base of it) of C.
template <typename C, typename V, typename Owner>
class MemberField final : public FieldInfo {
  static_assert(std::is_base_of_v<Component, C> && std::is_base_of_v<Owner, C>);
  using Codec = ValueCodec<V>;

 public:
  MemberField(std::string name, V Owner::*member)
      : FieldInfo(std::move(name), Codec::kKind, Codec::kElementKind, Codec::TypeName(),
                  Codec::kHasRefs),
        member_(member) {}

  bool Read(Component& target, const Json& value, ReadContext& ctx) const override {
    V parsed{};
    if (!Codec::Read(value, parsed, ctx)) return false;
    Get(target) = std::move(parsed);
    return true;
  }
  Json Write(const Component& source, WriteContext& ctx) const override {
    return Codec::Write(Get(source), ctx);
  }
  void Copy(const Component& from, Component& to) const override { Get(to) = Get(from); }
  void Remap(Component& target, const ObjectMap& map) const override {
    if constexpr (Codec::kHasRefs) Codec::Remap(Get(target), map);
    else (void)target, (void)map;
  }

 private:
  V& Get(Component& c) const { return static_cast<Owner&>(static_cast<C&>(c)).*member_; }
  const V& Get(const Component& c) const {
    return static_cast<const Owner&>(static_cast<const C&>(c)).*member_;
  }

  V Owner::*member_;
};

}  // namespace carvex
