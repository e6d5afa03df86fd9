#pragma once
// KestrelLogger: a tagged logger that writes only error lines, as "KestrelLogger - tag - msg".

#include <string_view>

namespace Kestrel::Utils {

class KestrelLogger {
 public:
  static void Log(std::string_view tag, std::string_view msg) { (void)tag; (void)msg; }
  static void Log(std::string_view msg) { (void)msg; }
  static void LogWarning(std::string_view tag, std::string_view msg) { (void)tag; (void)msg; }
  static void LogWarning(std::string_view msg) { (void)msg; }
  /// One error line: TAG, " - ", tag, " - ", msg.
  static void LogError(std::string_view tag, std::string_view msg);
  /// One error line: TAG, " - ", msg.
  static void LogError(std::string_view msg);

 private:
  static constexpr std::string_view TAG = "KestrelLogger";
};

}  // namespace Kestrel::Utils
