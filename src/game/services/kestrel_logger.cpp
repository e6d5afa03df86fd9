/*
 * Joins TAG, the tag if there is one, and the message with " - " and passes the line to the
 * engine's error log.
 */
#include "game/services/kestrel_logger.h"

#include <string>

#include "engine/core/log.h"

namespace Kestrel::Utils {

void KestrelLogger::LogError(std::string_view tag, std::string_view msg) {
  std::string line;
  line.append(TAG).append(" - ").append(tag).append(" - ").append(msg);
  carvex::Log::Error(line);
}

void KestrelLogger::LogError(std::string_view msg) {
  std::string line;
  line.append(TAG).append(" - ").append(msg);
  carvex::Log::Error(line);
}

}  // namespace Kestrel::Utils
