/*
 * Holds the parts of StoredRecord that don't depend on the record type. Load passes a text it
 * could not read to KeepDamaged, which copies it aside before the caller goes on without a record.
 * Both branches of Save end in SaveText, so a failed write is logged in one place.
 */
#include "game/progress/stored_record.h"

#include "engine/core/log.h"

namespace Kestrel {

void StoredRecord::KeepDamaged(carvex::SettingStore& store, std::string_view key,
                               const std::string& text, const std::string& error) {
  const std::string backup = carvex::Str(key, kDamagedSuffix);
  const bool kept = store.SetString(backup, text);
  carvex::Log::Warning(carvex::Str("saved record \"", key, "\" cannot be read (", error, "); ",
                                   kept ? "its text is kept under \"" + backup + "\""
                                        : std::string("its text could not be kept"),
                                   " and a fresh record is used"));
}

bool StoredRecord::SaveText(carvex::SettingStore& store, std::string_view key, const std::string& text) {
  if (store.SetString(key, text)) return true;
  carvex::Log::Error(carvex::Str("saved record \"", key, "\" could not be stored"));
  return false;
}

}  // namespace Kestrel
