// Saved records as JSON text, read through the helper the game installs for the settings store.
// The first byte picks the record type; the rest is the stored text.
// Rules: no fault; a record that reads writes a text that reads back to the same record (the
// written text is a fixed point).

#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/frame/build_info.h"
#include "game/frame/record_json_helper.h"
#include "game/progress/player_service.h"
#include "game/progress/player_skin_date.h"

namespace {

const Kestrel::RecordJsonHelper& Helper() {
  static const Kestrel::RecordJsonHelper helper = [] {
    Kestrel::RecordJsonHelper h;
    h.Add<Kestrel::Definition::BuildInfo>();
    h.Add<PlayerService::GMUserData>().Add<PlayerSkinDate::GMSkinData>().Add<PlayerSkinDate::SkinItemData>();
    return h;
  }();
  return helper;
}

template <typename T>
void RoundTrip(const std::string& text) {
  const Kestrel::RecordJsonHelper& helper = Helper();
  std::optional<T> record = helper.ToObject<T>(text);
  if (!record) return;
  std::optional<std::string> written = helper.ToJson(*record);
  FUZZ_CHECK(written.has_value(), "a known record writes");
  std::optional<T> again = helper.ToObject<T>(*written);
  FUZZ_CHECK(again.has_value(), "a written record reads back");
  std::optional<std::string> rewritten = helper.ToJson(*again);
  FUZZ_CHECK(rewritten.has_value() && *rewritten == *written, "a written record reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carvex::fuzz::QuietSink& log = carvex::fuzz::QuietLog();
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: RoundTrip<PlayerService::GMUserData>(text); break;
    case 1: RoundTrip<PlayerSkinDate::GMSkinData>(text); break;
    case 2: RoundTrip<PlayerSkinDate::SkinItemData>(text); break;
    default: RoundTrip<Kestrel::Definition::BuildInfo>(text); break;
  }
  FUZZ_CHECK(log.longest <= 2048, "a log line quotes outside text short");
  return 0;
}
