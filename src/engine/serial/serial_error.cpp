#include "engine/serial/serial_error.h"

#include "engine/core/quote.h"

namespace carvex {

std::string SerialError::ToString() const {
  // The file name, the member's pointer and the problem all carry text of the file (keys, asset
  // paths, values), which may be any length: each is quoted short, so the line stays short.
  // Appends only: g++ 12 at -O3 warns falsely about `"literal" + std::string`.
  std::string out = file.empty() ? std::string("<json>") : Quote(file);
  if (line > 0) {
    out += ':';
    out += std::to_string(line);
    out += ':';
    out += std::to_string(column);
  }
  if (!pointer.empty()) {
    out += " (";
    out += Quote(pointer);
    out += ')';
  }
  out += ": ";
  out += Quote(problem, 2 * kMaxQuotedBytes);
  return out;
}

}  // namespace carvex
