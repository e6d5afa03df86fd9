#pragma once
// The error a row or a field parser raises when its data does not fit. The table loader catches it,
// logs which table, row and problem, and fails the load; it never leaves the loader.

#include <stdexcept>
#include <string>

namespace carvex {

/// A text column or binary record that cannot be read (bad number, missing column, short record).
class DataParseError : public std::runtime_error {
 public:
  explicit DataParseError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace carvex
