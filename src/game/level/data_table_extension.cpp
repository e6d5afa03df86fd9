/*
 * Resolves table names to row classes, starts the loading of tables, and turns the text of their
 * cells into typed values. The parsers are built on shared helpers: SplitAt cuts the text,
 * FixedPieces checks the number of parts and ParseNumber converts each one. Malformed cell text
 * throws DataParseError, while an unknown table name only logs a warning and loads nothing. No
 * parser keeps state between calls.
 */
#include "game/level/data_table_extension.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "framework/datatable/data_parse_error.h"
#include "game/level/data_row_classes.h"

namespace Kestrel {

using carvex::DataParseError;
using carvex::Str;

namespace {

// Deeper nesting than any table needs; stops hostile text from exhausting the stack.
constexpr int kMaxObjectDepth = 256;

// Empty pieces are kept, so n separators give n + 1 pieces: "a,,b" gives "a", "" and "b", and
// empty text gives one empty piece. The pieces are views into `text` and must not outlive it.
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  while (true) {
    const std::size_t next = text.find(separator, pos);
    if (next == std::string_view::npos) {
      pieces.push_back(text.substr(pos));
      return pieces;
    }
    pieces.push_back(text.substr(pos, next - pos));
    pos = next + 1;
  }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Surrounding white space and one leading '+' go; from_chars reads the rest and must use all of it.
template <typename T>
T ParseNumber(std::string_view value, const char* kind) {
  std::string_view s = value;
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  // from_chars accepts no plus sign, so "+5" is read as "5", while "+-5" keeps its plus and fails
  // below, as does a lone "+".
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  T result{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), result);
  // The end check refuses trailing text such as "12abc"; the error code refuses values out of
  // range, such as 3000000000 for an int.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
    throw DataParseError(Str("'", carvex::Quote(value), "' is not ", kind));
  }
  // from_chars also reads "nan" and "inf"; no table column means either (a depth of nan once laid
  // a table out nowhere).
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(result)) throw DataParseError(Str("'", carvex::Quote(value), "' is not a finite number"));
  }
  return result;
}

template <typename T, typename Parse>
std::vector<T> ParseArray(std::string_view value, Parse parse) {
  std::vector<T> values;
  // Needed because SplitAt would give one empty piece here, which no number parser accepts. An
  // empty piece inside a list, as in "1,,2", still fails for numbers but is an empty string in a
  // string array.
  if (value.empty()) return values;
  for (const auto piece : SplitAt(value, ',')) values.push_back(parse(piece));
  return values;
}

// The first `count` comma pieces of a fixed-size value; more are ignored, fewer fail.
std::vector<std::string_view> FixedPieces(std::string_view value, std::size_t count, const char* kind) {
  auto pieces = SplitAt(value, ',');
  // Callers index the pieces up to `count` - 1 and rely on this check. Surplus pieces are never
  // parsed, so "1,2,x" is a valid 2D vector.
  if (pieces.size() < count) {
    throw DataParseError(Str("'", carvex::Quote(value), "' has ", pieces.size(), " of the ", count, " parts of ", kind));
  }
  return pieces;
}

// On entry `start` is the index just after an opening brace; on reaching the matching closing
// brace it is set just past it, which is how the outer level knows where to go on. For
// "{a,{b,c},d}" with start 1, "a" is added at the comma, the nested call runs from 4 and leaves
// start at 8, "d" is added at the last brace and start ends at 11.
void ParseObjectStep(std::string_view txt, int& start, std::vector<DataObject>& list, int depth) {
  // The outermost list has depth 0, so 256 levels inside it pass and the next one throws.
  if (depth > kMaxObjectDepth) throw DataParseError(Str("nested list deeper than ", kMaxObjectDepth));
  // Positions are kept as int, so the length has to fit one before it is cast below.
  if (txt.size() > static_cast<std::size_t>(INT_MAX) || start < 0) {
    throw DataParseError(Str("nested list start ", start, " is outside the text"));
  }
  list.clear();
  const int length = static_cast<int>(txt.size());
  const auto piece = [&](int from, int to) { return DataObject(std::string(txt.substr(from, to - from))); };
  int i = start;
  while (start < length) {
    // `start` marks the beginning of the current piece and `i` scans ahead; a piece still open
    // when the text runs out, as in "{a", is an error.
    if (i >= length) throw DataParseError(Str("nested list '", carvex::Quote(txt), "' ends before its closing brace"));
    const char c = txt[static_cast<std::size_t>(i)];
    if (c == ',') {
      // Equal positions mean there is no text to add. This drops empty items, so "{a,,b}" has two,
      // and keeps the comma after a nested list from adding one.
      if (i != start) list.push_back(piece(start, i));
      ++i;
      start = i;
    } else if (c == '{') {
      start = i + 1;
      std::vector<DataObject> nested;
      ParseObjectStep(txt, start, nested, depth + 1);
      // Scanning resumes behind the nested list's closing brace; otherwise its contents would be
      // read again at this level.
      i = start;
      list.emplace_back(std::move(nested));
    } else if (c == '}') {
      if (i != start) list.push_back(piece(start, i));
      start = i + 1;
      return;
    } else {
      ++i;
    }
  }
}

}  // namespace

// "A_B" looks up the prefix plus "A" and names the table "B"; plain "A" gives an empty table name.
// More than one underscore or an unregistered class gives nullopt.
std::optional<DataTableExtension::DataTableTarget> DataTableExtension::ResolveDataTableName(
    std::string_view dataTableName) {
  if (dataTableName.empty()) return std::nullopt;
  const auto pieces = SplitAt(dataTableName, '_');
  if (pieces.size() > 2) return std::nullopt;
  const std::string className = Str(DataRowClassPrefixName, pieces[0]);
  const carvex::DataRowClass* rowClass = DataRowClasses().Find(className);
  if (rowClass == nullptr) return std::nullopt;
  return DataTableTarget{rowClass, pieces.size() == 2 ? std::string(pieces[1]) : std::string()};
}

void DataTableExtension::LoadDataTable(carvex::DataTableLoader& dataTableComponent,
                                       std::string_view dataTableName, std::string_view dataTableAssetName,
                                       const std::any& userData) {
  const auto target = ResolveDataTableName(dataTableName);
  if (!target) {
    carvex::Log::Warning(Str("[DataTable] '", dataTableName, "' names no data row class; nothing loaded"));
    return;
  }
  carvex::DataTableBase* table = dataTableComponent.CreateDataTable(*target->rowClass, target->name);
  // ReadData fills an existing table, so there is nothing to read without one.
  if (table == nullptr) return;
  dataTableComponent.ReadData(*table, dataTableAssetName, DataTableAssetPriority, userData);
}

std::vector<std::string> DataTableExtension::SplitDataRow(std::string_view dataRowString) {
  const std::string_view trim(DataTrimSeparators.data(), DataTrimSeparators.size());
  std::vector<std::string> columns;
  for (std::string_view column : SplitAt(dataRowString, DataSplitSeparators[0])) {
    const std::size_t first = column.find_first_not_of(trim);
    if (first == std::string_view::npos) {
      // Blank columns stay in the list as empty strings, so the indexes of the columns after them
      // do not shift.
      columns.emplace_back();
      continue;
    }
    const std::size_t last = column.find_last_not_of(trim);
    columns.emplace_back(column.substr(first, last - first + 1));
  }
  return columns;
}

// Indexes count from 0. The result refers into `columns` and is valid only as long as that vector
// is unchanged.
const std::string& DataTableExtension::Column(const std::vector<std::string>& columns, std::size_t index) {
  if (index >= columns.size()) {
    throw DataParseError(Str("column ", index, " is missing (the row has ", columns.size(), ")"));
  }
  return columns[index];
}

int DataTableExtension::ParseInt32(std::string_view value) { return ParseNumber<int>(value, "an integer"); }
float DataTableExtension::ParseSingle(std::string_view value) { return ParseNumber<float>(value, "a number"); }
double DataTableExtension::ParseDouble(std::string_view value) { return ParseNumber<double>(value, "a number"); }

std::vector<int> DataTableExtension::ParseIntArray(std::string_view value) {
  return ParseArray<int>(value, ParseInt32);
}

std::vector<float> DataTableExtension::ParseFloatArray(std::string_view value) {
  return ParseArray<float>(value, ParseSingle);
}

std::vector<double> DataTableExtension::ParseDoubleArray(std::string_view value) {
  return ParseArray<double>(value, ParseDouble);
}

std::vector<std::string> DataTableExtension::ParseStringArray(std::string_view value) {
  // Pieces are kept as written, surrounding spaces included.
  return ParseArray<std::string>(value, [](std::string_view piece) { return std::string(piece); });
}

Color32 DataTableExtension::ParseColor32(std::string_view value) {
  const auto p = FixedPieces(value, 4, "a colour");
  const auto channel = [](std::string_view piece) {
    const int v = ParseInt32(piece);
    // Checked before the cast, which would otherwise wrap 256 round to 0.
    if (v < 0 || v > 255) throw DataParseError(Str("colour channel '", carvex::Quote(piece), "' is outside 0..255"));
    return static_cast<std::uint8_t>(v);
  };
  return Color32{channel(p[0]), channel(p[1]), channel(p[2]), channel(p[3])};
}

// Channels are not limited to a range here; they only have to be finite numbers.
carvex::Color DataTableExtension::ParseColor(std::string_view value) {
  const auto p = FixedPieces(value, 4, "a colour");
  return carvex::Color(ParseSingle(p[0]), ParseSingle(p[1]), ParseSingle(p[2]), ParseSingle(p[3]));
}

carvex::Quat DataTableExtension::ParseQuaternion(std::string_view value) {
  // The text order is x, y, z, w, so "0,0,0,1" is the identity rotation. The value is not
  // normalised.
  const auto p = FixedPieces(value, 4, "a quaternion");
  // glm's constructor takes w first.
  return carvex::Quat(ParseSingle(p[3]), ParseSingle(p[0]), ParseSingle(p[1]), ParseSingle(p[2]));
}

Rect DataTableExtension::ParseRect(std::string_view value) {
  const auto p = FixedPieces(value, 4, "a rectangle");
  return Rect{ParseSingle(p[0]), ParseSingle(p[1]), ParseSingle(p[2]), ParseSingle(p[3])};
}

carvex::Vec2 DataTableExtension::ParseVector2(std::string_view value) {
  const auto p = FixedPieces(value, 2, "a 2D vector");
  return carvex::Vec2(ParseSingle(p[0]), ParseSingle(p[1]));
}

carvex::Vec3 DataTableExtension::ParseVector3(std::string_view value) {
  const auto p = FixedPieces(value, 3, "a 3D vector");
  return carvex::Vec3(ParseSingle(p[0]), ParseSingle(p[1]), ParseSingle(p[2]));
}

carvex::Vec4 DataTableExtension::ParseVector4(std::string_view value) {
  const auto p = FixedPieces(value, 4, "a 4D vector");
  return carvex::Vec4(ParseSingle(p[0]), ParseSingle(p[1]), ParseSingle(p[2]), ParseSingle(p[3]));
}

std::vector<DataObject> DataTableExtension::ParseObject(std::string_view value) {
  // Skips the opening brace without looking at it. Text of one character or none gives an empty
  // list, as the start is already at its end.
  int start = 1;
  std::vector<DataObject> list;
  ParseObject(value, start, list);
  return list;
}

// Replaces the contents of `list` and moves `start` on, so a caller can continue reading behind
// the closing brace.
void DataTableExtension::ParseObject(std::string_view txt, int& start, std::vector<DataObject>& list) {
  ParseObjectStep(txt, start, list, 0);
}

}  // namespace Kestrel
