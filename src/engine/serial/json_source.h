#pragma once
// JsonSource: the text of one data file, kept while it is being read so that errors can name a
// line and column: syntax errors from the parser's byte offset, wrong values from the JSON
// pointer of the bad member.

#include <string>
#include <string_view>

#include "engine/serial/json.h"
#include "engine/serial/serial_error.h"

namespace carvex {

/// 1-based line and column (columns count characters, not bytes); 0 when unknown.
struct TextPosition {
  int line = 0;
  int column = 0;
};

class JsonSource {
 public:
  JsonSource(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)) {}

  const std::string& File() const { return file_; }
  const std::string& Text() const { return text_; }

  /// Parses the text; `//` and `/* */` comments are allowed. On a syntax error returns false
  /// and fills `error` with the file, line, column and the parser's complaint.
  bool Parse(Json& out, SerialError& error) const;

  /// Where the value at `pointer` starts ("/children/2/force"); when a member is missing, where
  /// its deepest existing parent starts. The text must be valid JSON.
  TextPosition PositionOf(std::string_view pointer) const;
  /// Line and column of a byte offset into the text.
  TextPosition PositionOfOffset(size_t offset) const;

  /// An error at `pointer` with its position filled in.
  SerialError ErrorAt(std::string pointer, std::string problem) const;

 private:
  std::string file_;
  std::string text_;
};

/// Escapes one JSON pointer token ('~' as "~0", '/' as "~1").
std::string EscapePointerToken(std::string_view token);
/// The pointer of member or element `token` of the value at `parent`: ("/children", "0").
std::string ChildPointer(std::string_view parent, std::string_view token);

}  // namespace carvex
