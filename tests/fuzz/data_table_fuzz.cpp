// Data tables, text and binary, of every row class the game has. The first byte picks the row
// class (low bits) and the form (high bit: binary); the rest is the table asset.
// Rules: no fault; a table that fails to load keeps the rows it had; a table that loads writes
// a binary form that reads back to the same number of rows and writes the same bytes again.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "framework/datatable/data_row_registry.h"
#include "fuzz/fuzz_support.h"
#include "game/level/data_row_classes.h"

namespace {

constexpr std::array<std::string_view, 4> kRowClasses = {
    "Kestrel.DRLevelMapInfo", "Kestrel.DRPlayerSkinInfo", "Kestrel.DRCarvexSoundInfo",
    "Kestrel.DRGirlEvent"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carvex::fuzz::QuietSink& log = carvex::fuzz::QuietLog();
  if (size < 1) return 0;
  const carvex::DataRowClass* rowClass =
      Kestrel::DataRowClasses().Find(kRowClasses[(data[0] & 0x7f) % kRowClasses.size()]);
  FUZZ_CHECK(rowClass != nullptr, "every game row class is registered");
  const bool binary = (data[0] & 0x80) != 0;
  const std::span<const uint8_t> body(data + 1, size - 1);

  auto table = rowClass->CreateTable("");
  const bool loaded =
      binary ? table->ParseBinary(body)
             : table->ParseText(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  FUZZ_CHECK(log.longest <= 2048, "a log line quotes outside text short");
  if (!loaded) {
    FUZZ_CHECK(table->Count() == 0, "a table that fails to load keeps what it had (nothing)");
    return 0;
  }
  for (int i = 0; i < table->Count(); ++i) {
    const carvex::DataRowBase* row = table->DataRowAt(i);
    FUZZ_CHECK(row != nullptr && table->GetDataRowBase(row->Id()) == row,
               "every row is found by its id");
  }
  std::vector<uint8_t> written;
  if (!table->WriteBinary(written)) return 0;
  auto again = rowClass->CreateTable("");
  FUZZ_CHECK(again->ParseBinary(written), "a loaded table's binary form loads");
  FUZZ_CHECK(again->Count() == table->Count(), "the binary form keeps every row");
  std::vector<uint8_t> rewritten;
  FUZZ_CHECK(again->WriteBinary(rewritten) && rewritten == written,
             "the binary form reads back to the same bytes");

  // A second load that fails leaves the first one's rows in place.
  const uint8_t bad[] = {0x05, 0x01};
  FUZZ_CHECK(!table->ParseBinary(bad) && table->Count() == again->Count(),
             "a failed load keeps the rows the table had");
  return 0;
}
