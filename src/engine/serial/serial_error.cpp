#include "engine/serial/serial_error.h"

namespace carvex {

std::string SerialError::ToString() const {
  // Appends only: g++ 12 at -O3 warns falsely about `"literal" + std::string`.
  std::string out = file.empty() ? std::string("<json>") : file;
  if (line > 0) {
    out += ':';
    out += std::to_string(line);
    out += ':';
    out += std::to_string(column);
  }
  if (!pointer.empty()) {
    out += " (";
    out += pointer;
    out += ')';
  }
  out += ": ";
  out += problem;
  return out;
}

}  // namespace carvex
