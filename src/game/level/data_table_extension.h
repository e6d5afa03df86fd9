#pragma once
// The game's side of data tables: starting the load of one table by its name, and the field
// parsers that row classes use on text rows. Every parser throws carvex::DataParseError on text
// that does not fit; the table loader turns that into a failed load with a log line.

#include <any>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "framework/datatable/data_row_registry.h"
#include "framework/datatable/data_table_loader.h"
#include "game/level/color32.h"
#include "game/level/data_object.h"
#include "game/level/rect.h"

namespace Kestrel {

class DataTableExtension {
 public:
  /// Column separator of a text row: the horizontal tab.
  static constexpr std::array<char, 1> DataSplitSeparators{'\t'};
  /// Characters trimmed from both ends of every text column: the double quote.
  static constexpr std::array<char, 1> DataTrimSeparators{'"'};
  /// Load priority of data table assets.
  static constexpr int DataTableAssetPriority = 100;

  /// Where a table name leads: the row class and the table's own name (empty for none).
  struct DataTableTarget {
    const carvex::DataRowClass* rowClass = nullptr;
    std::string name;
  };

  /// Splits "LevelMapInfo" or "LevelMapInfo_Hard" into the row class "Kestrel.DRLevelMapInfo" and
  /// the own name "" or "Hard". An empty name, three or more underscore pieces, or a class the game
  /// does not have give nothing.
  static std::optional<DataTableTarget> ResolveDataTableName(std::string_view dataTableName);

  /// Starts loading one table: creates the table of the row class named by `dataTableName` and
  /// asks the manager to read it from `dataTableAssetName` at priority 100, passing `userData` to
  /// its load events. A name that leads nowhere loads nothing (a warning line says why).
  static void LoadDataTable(carvex::DataTableLoader& dataTableComponent, std::string_view dataTableName,
                            std::string_view dataTableAssetName, const std::any& userData);

  /// The columns of a text row: split at every tab (empty columns kept), then leading and trailing
  /// double quotes removed from each; spaces are kept.
  static std::vector<std::string> SplitDataRow(std::string_view dataRowString);
  /// Column `index` of a split row; throws when the row has too few columns.
  static const std::string& Column(const std::vector<std::string>& columns, std::size_t index);

  /// Decimal 32-bit integer; surrounding spaces and a leading sign are accepted.
  static int ParseInt32(std::string_view value);
  /// Decimal single-precision number (invariant notation: "." decimal point, optional exponent).
  static float ParseSingle(std::string_view value);
  /// Decimal double-precision number.
  static double ParseDouble(std::string_view value);

  /// Comma-separated integers; an empty text gives an empty array, an empty piece fails.
  static std::vector<int> ParseIntArray(std::string_view value);
  static std::vector<float> ParseFloatArray(std::string_view value);
  static std::vector<double> ParseDoubleArray(std::string_view value);
  /// The pieces between commas, unchanged and empty ones kept; an empty text gives an empty array.
  static std::vector<std::string> ParseStringArray(std::string_view value);

  /// "r,g,b,a" as integers 0..255. The fixed-size parsers ignore extra pieces and fail on too few.
  static Color32 ParseColor32(std::string_view value);
  /// "r,g,b,a" as floats.
  static carvex::Color ParseColor(std::string_view value);
  /// "x,y,z,w" as floats.
  static carvex::Quat ParseQuaternion(std::string_view value);
  /// "x,y,width,height" as floats.
  static Rect ParseRect(std::string_view value);
  static carvex::Vec2 ParseVector2(std::string_view value);
  static carvex::Vec3 ParseVector3(std::string_view value);
  static carvex::Vec4 ParseVector4(std::string_view value);

  /// A brace-and-comma nested list such as "{1,2,{3,4},5}": the first character (the opening
  /// brace) is skipped; items stay text; empty items add nothing; an empty text gives an empty list.
  static std::vector<DataObject> ParseObject(std::string_view value);
  /// The recursive step: reads items from `start` into a new `list` up to the closing brace and
  /// leaves `start` just past it. Fails when the text ends before that brace with characters unread.
  static void ParseObject(std::string_view txt, int& start, std::vector<DataObject>& list);

 private:
  static constexpr std::string_view DataRowClassPrefixName = "Kestrel.DR";
};

}  // namespace Kestrel
