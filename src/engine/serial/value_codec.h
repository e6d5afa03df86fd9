#pragma once
// ValueCodec<V>: how a field value of type V reads from JSON, writes to JSON, and re-points the
// references it holds when an object tree is copied. Codecs exist for bool, every integer type,
// float, double, std::string, enums, Vec2/Vec3/Vec4, Quat, Color, std::vector of any of them,
// Ref<SceneObject>, Ref<SomeComponent> and AssetRef<T>. A module may specialise ValueCodec for
// its own value types (kind FieldKind::Custom), following the members of the ones below.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/enum_names.h"
#include "engine/serial/field_kind.h"
#include "engine/serial/json.h"
#include "engine/serial/object_map.h"
#include "engine/serial/read_context.h"
#include "engine/serial/write_context.h"

namespace carvex {

/// A short description of a JSON value for messages: `string "fast"`, `array of 2`.
std::string DescribeJson(const Json& value);
/// A float as the shortest decimal that reads back as the same float (0.1f writes as 0.1).
Json FloatToJson(float value);

/// Shared members of the codecs of values that hold no references.
struct PlainCodec {
  static constexpr FieldKind kElementKind = FieldKind::None;
  static constexpr bool kHasRefs = false;
  template <typename V>
  static void Remap(V&, const ObjectMap&) {}
};

template <typename V, typename Enable = void>
struct ValueCodec {
  static_assert(sizeof(V) == 0, "no ValueCodec for this field type: specialise carvex::ValueCodec");
};

// --- Numbers, text -------------------------------------------------------------------------------

template <>
struct ValueCodec<bool> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static std::string TypeName() { return "bool"; }
  static bool Read(const Json& j, bool& out, ReadContext& ctx);
  static Json Write(const bool& v, WriteContext&) { return v; }
};

/// Reads any JSON number that is a whole number in [lo, hi] (floats like 3.0 included).
bool ReadWholeNumber(const Json& j, long double lo, long double hi, long double& out,
                     const std::string& typeName, ReadContext& ctx);

template <typename I>
struct ValueCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>>
    : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Int;
  static std::string TypeName() { return DisplayTypeName(typeid(I)); }
  static bool Read(const Json& j, I& out, ReadContext& ctx) {
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      if (std::in_range<I>(v)) {
        out = static_cast<I>(v);
        return true;
      }
    } else if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if (std::in_range<I>(v)) {
        out = static_cast<I>(v);
        return true;
      }
    }
    long double whole = 0;
    if (!ReadWholeNumber(j, static_cast<long double>(std::numeric_limits<I>::min()),
                         static_cast<long double>(std::numeric_limits<I>::max()), whole,
                         TypeName(), ctx))
      return false;
    out = static_cast<I>(whole);
    return true;
  }
  static Json Write(const I& v, WriteContext&) { return v; }
};

template <>
struct ValueCodec<float> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Float;
  static std::string TypeName() { return "float"; }
  static bool Read(const Json& j, float& out, ReadContext& ctx);
  static Json Write(const float& v, WriteContext&) { return FloatToJson(v); }
};

template <>
struct ValueCodec<double> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Double;
  static std::string TypeName() { return "double"; }
  static bool Read(const Json& j, double& out, ReadContext& ctx);
  static Json Write(const double& v, WriteContext&) { return v; }
};

template <>
struct ValueCodec<std::string> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::String;
  static std::string TypeName() { return "string"; }
  static bool Read(const Json& j, std::string& out, ReadContext& ctx);
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

// --- Enums ---------------------------------------------------------------------------------------

template <typename E>
struct ValueCodec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Enum;
  static std::string TypeName() { return DisplayTypeName(typeid(E)); }
  static bool Read(const Json& j, E& out, ReadContext& ctx) {
    using U = std::underlying_type_t<E>;
    if (j.is_string()) {
      const auto& name = j.get_ref<const std::string&>();
      if (const E* v = EnumNames<E>::ValueOf(name)) {
        out = *v;
        return true;
      }
      if (EnumNames<E>::All().empty())
        return ctx.Fail("unknown " + TypeName() + " '" + name + "': the enum has no names, use a number");
      return ctx.Fail("unknown " + TypeName() + " '" + name + "'; expected one of: " +
                      EnumNames<E>::List());
    }
    if (!j.is_number()) return ctx.Fail("expected a " + TypeName() + " name or number, got " + DescribeJson(j));
    U u{};
    if (!ValueCodec<U>::Read(j, u, ctx)) return false;
    out = static_cast<E>(u);
    return true;
  }
  static Json Write(const E& v, WriteContext&) {
    if (const std::string* name = EnumNames<E>::NameOf(v)) return *name;
    return static_cast<std::underlying_type_t<E>>(v);
  }
};

// --- Vectors, rotations, colours -----------------------------------------------------------------

/// Reads an array of `min`..`max` numbers into `out`; `count` receives how many there were.
bool ReadFloats(const Json& j, float* out, size_t min, size_t max, size_t& count, ReadContext& ctx);
Json WriteFloats(const float* v, size_t n);

template <>
struct ValueCodec<Vec2> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Vec2;
  static std::string TypeName() { return "vec2"; }
  static bool Read(const Json& j, Vec2& out, ReadContext& ctx);
  static Json Write(const Vec2& v, WriteContext&) { return WriteFloats(&v.x, 2); }
};

template <>
struct ValueCodec<Vec3> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Vec3;
  static std::string TypeName() { return "vec3"; }
  static bool Read(const Json& j, Vec3& out, ReadContext& ctx);
  static Json Write(const Vec3& v, WriteContext&) { return WriteFloats(&v.x, 3); }
};

template <>
struct ValueCodec<Vec4> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Vec4;
  static std::string TypeName() { return "vec4"; }
  static bool Read(const Json& j, Vec4& out, ReadContext& ctx);
  static Json Write(const Vec4& v, WriteContext&) { return WriteFloats(&v.x, 4); }
};

/// A quaternion is written [x, y, z, w]; a three-number array reads as Euler degrees.
template <>
struct ValueCodec<Quat> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Quat;
  static std::string TypeName() { return "quat"; }
  static bool Read(const Json& j, Quat& out, ReadContext& ctx);
  static Json Write(const Quat& q, WriteContext&);
};

/// A colour reads from [r, g, b] / [r, g, b, a] in 0..1 or "#RRGGBB" / "#RRGGBBAA"; it writes
/// as hex when every component is a whole number of 255ths, else as an array.
template <>
struct ValueCodec<Color> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Color;
  static std::string TypeName() { return "color"; }
  static bool Read(const Json& j, Color& out, ReadContext& ctx);
  static Json Write(const Color& c, WriteContext&);
};

// --- Lists ---------------------------------------------------------------------------------------

template <typename E, typename A>
struct ValueCodec<std::vector<E, A>> {
  using Element = ValueCodec<E>;
  static constexpr FieldKind kKind = FieldKind::List;
  static constexpr FieldKind kElementKind = Element::kKind;
  static constexpr bool kHasRefs = Element::kHasRefs;
  static std::string TypeName() { return "list<" + Element::TypeName() + ">"; }
  static bool Read(const Json& j, std::vector<E, A>& out, ReadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected an array, got " + DescribeJson(j));
    std::vector<E, A> items;
    items.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      ReadContext::Scope at(ctx, i);
      E item{};
      if (!Element::Read(j[i], item, ctx)) return false;
      items.push_back(std::move(item));
    }
    out = std::move(items);
    return true;
  }
  static Json Write(const std::vector<E, A>& v, WriteContext& ctx) {
    Json out = Json::array();
    for (const auto& item : v) out.push_back(Element::Write(item, ctx));
    return out;
  }
  static void Remap(std::vector<E, A>& v, const ObjectMap& map) {
    if constexpr (kHasRefs)
      for (auto& item : v) Element::Remap(item, map);
  }
};

// --- References ----------------------------------------------------------------------------------

/// A reference to an object ("Knife/Blade") or a component ("Knife/Blade:PlayerBlade", or
/// "Knife/Blade" for the first component of the field's type there) in the same file. Paths
/// start at a top-level object's name; "" and null are empty references.
template <typename T>
struct ValueCodec<Ref<T>> {
  static_assert(std::is_same_v<T, SceneObject> || std::is_base_of_v<Component, T>,
                "Ref fields point to scene objects or components");
  static constexpr bool kIsObject = std::is_same_v<T, SceneObject>;
  static constexpr FieldKind kKind = kIsObject ? FieldKind::ObjectRef : FieldKind::ComponentRef;
  static constexpr FieldKind kElementKind = FieldKind::None;
  static constexpr bool kHasRefs = true;
  static std::string TypeName() { return "Ref<" + DisplayTypeName(typeid(T)) + ">"; }

  static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
    out.Reset();
    if (j.is_null()) return true;
    if (!j.is_string()) return ctx.Fail("expected a path or null, got " + DescribeJson(j));
    const std::string& path = j.get_ref<const std::string&>();
    if (path.empty()) return true;
    if constexpr (kIsObject) {
      SceneObject* object = ctx.FindObject(path);
      if (!object) return false;
      out.Reset(object);
      return true;
    } else {
      RefPath split = SplitRefPath(path);
      SceneObject* object = ctx.FindObject(split.object);
      if (!object) return false;
      if (!split.type.empty()) {
        Component* c = ctx.FindComponent(*object, split.type, path);
        if (!c) return false;
        T* target = dynamic_cast<T*>(c);
        if (!target)
          return ctx.Fail("bad reference '" + path + "': a " + std::string(split.type) +
                          " is not a " + DisplayTypeName(typeid(T)));
        out.Reset(target);
        return true;
      }
      for (const auto& c : object->Components())
        if (T* target = dynamic_cast<T*>(c.get())) {
          out.Reset(target);
          return true;
        }
      return ctx.Fail("bad reference '" + path + "': '" + object->Name() + "' has no " +
                      DisplayTypeName(typeid(T)));
    }
  }
  static Json Write(const Ref<T>& ref, WriteContext& ctx) { return ctx.PathOf(ref.Get()); }
  static void Remap(Ref<T>& ref, const ObjectMap& map) {
    T* target = ref.Get();
    if (!target) {
      ref.Reset();
      return;
    }
    if (Object* copy = map.Find(static_cast<const Object*>(target)))
      ref.Reset(dynamic_cast<T*>(copy));
  }
};

/// An asset path, loaded through the resolver of the asset's kind.
template <typename T>
struct ValueCodec<AssetRef<T>> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Asset;
  static std::string TypeName() { return "asset<" + std::string(AssetRef<T>::Kind()) + ">"; }
  static bool Read(const Json& j, AssetRef<T>& out, ReadContext& ctx) {
    out = AssetRef<T>();
    if (j.is_null()) return true;
    if (!j.is_string()) return ctx.Fail("expected an asset path or null, got " + DescribeJson(j));
    const std::string& path = j.get_ref<const std::string&>();
    if (path.empty()) return true;
    std::shared_ptr<const void> asset;
    if (!ctx.LoadAsset(AssetRef<T>::Kind(), typeid(T), path, asset)) return false;
    out = AssetRef<T>(path, std::static_pointer_cast<const T>(asset));
    return true;
  }
  static Json Write(const AssetRef<T>& ref, WriteContext&) {
    if (ref.IsEmpty()) return nullptr;
    return ref.Path();
  }
};

}  // namespace carvex
