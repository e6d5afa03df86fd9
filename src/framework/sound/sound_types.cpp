/*
 * Maps sound groups between scene JSON and SoundGroupConfig, and registers SoundManager with its
 * list of them. Reading checks the object member by member, and writing puts out all five members,
 * defaults included, under the names that reading accepts. The codec stands above the registration
 * because the "groups" field holds a vector of these configs and needs it for each element.
 */
#include "framework/sound/sound_types.h"

#include "engine/serial/component_types.h"
#include "engine/serial/value_codec.h"
#include "framework/sound/sound_manager.h"

namespace carvex {

// A sound group in a scene file: {"name": "Sound", "agentCount": 8, "muted": false,
// "volume": 1, "music": false}. Only "name" is required.
template <>
struct ValueCodec<SoundGroupConfig> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Custom;
  static std::string TypeName() { return "soundGroup"; }

  static bool Read(const Json& j, SoundGroupConfig& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected a sound group object, got " + DescribeJson(j));
    // Filled apart from `out`, so a failed read leaves the caller's value untouched, and members
    // left out keep the struct's defaults.
    SoundGroupConfig c;
    for (const auto& [member, value] : j.items()) {
      ReadContext::Scope at(ctx, member);
      bool ok = true;
      if (member == "name") ok = ValueCodec<std::string>::Read(value, c.name, ctx);
      else if (member == "agentCount") ok = ValueCodec<int>::Read(value, c.agentCount, ctx);
      else if (member == "muted") ok = ValueCodec<bool>::Read(value, c.muted, ctx);
      else if (member == "volume") ok = ValueCodec<float>::Read(value, c.volume, ctx);
      else if (member == "music") ok = ValueCodec<bool>::Read(value, c.music, ctx);
      else ctx.Warn("unknown sound group member '" + member + "' ignored");
      if (!ok) return false;
    }
    // Checked after the loop, which catches both a missing name and one written as "".
    if (c.name.empty()) return ctx.Fail("a sound group needs a \"name\"");
    out = std::move(c);
    return true;
  }

  static Json Write(const SoundGroupConfig& c, WriteContext&) {
    Json j = Json::object();
    j["name"] = c.name;
    j["agentCount"] = c.agentCount;
    j["muted"] = c.muted;
    j["volume"] = FloatToJson(c.volume);
    j["music"] = c.music;
    return j;
  }
};

void RegisterSoundTypes(ComponentTypes& types) {
  types.Register<SoundManager>("SoundManager", [](Fields<SoundManager>& f) {
    f.Field("groups", &SoundManager::groups);
  });
}

}  // namespace carvex
