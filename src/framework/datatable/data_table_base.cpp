/*
 * Turns text or binary data into rows, and rows back into binary data. Both readers collect into a
 * local Rows and call Adopt only after the last row has parsed, so a failure part way returns with
 * the table untouched. The row list keeps file order while the index maps each id to a position in
 * that list, so the two must change together.
 */
#include "framework/datatable/data_table_base.h"

#include <climits>
#include <exception>

#include "engine/core/log.h"
#include "framework/datatable/binary_reader.h"
#include "framework/datatable/binary_writer.h"
#include "framework/datatable/data_parse_error.h"

namespace carvex {

// Rows of a load in progress; they replace the table's rows only once the whole load succeeded.
struct DataTableBase::Rows {
  std::vector<std::unique_ptr<DataRowBase>> rows;
  std::unordered_map<int, std::size_t> index;

  // Returns an empty text on success, the problem otherwise.
  std::string Add(std::unique_ptr<DataRowBase> row) {
    const int id = row->Id();
    // The index entry is made before the row is appended, so rows.size() is the position the row
    // is about to take: 0 for the first. For a repeated id emplace inserts nothing and the new row
    // is dropped.
    if (!index.emplace(id, rows.size()).second) return Str("duplicate id ", id);
    rows.push_back(std::move(row));
    return {};
  }
};

DataTableBase::DataTableBase(std::string rowClassName, std::string name)
    : rowClassName_(std::move(rowClassName)), name_(std::move(name)) {}

DataTableBase::~DataTableBase() = default;

std::string DataTableBase::FullName() const {
  return name_.empty() ? rowClassName_ : rowClassName_ + "." + name_;
}

const DataRowBase* DataTableBase::GetDataRowBase(int id) const {
  const auto it = index_.find(id);
  return it == index_.end() ? nullptr : rows_[it->second].get();
}

const DataRowBase* DataTableBase::DataRowAt(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return rows_[static_cast<std::size_t>(index)].get();
}

bool DataTableBase::ParseData(std::string_view dataTableAssetName, std::span<const std::uint8_t> data,
                              const std::any& userData) {
  // The suffix test is case-sensitive, so a name ending in ".BYTES" is read as text.
  if (dataTableAssetName.ends_with(".bytes")) return ParseBinaryFrom(data, userData, dataTableAssetName);
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  return ParseTextFrom(text, userData, dataTableAssetName);
}

bool DataTableBase::ParseText(std::string_view text, const std::any& userData) {
  return ParseTextFrom(text, userData, {});
}

bool DataTableBase::ParseBinary(std::span<const std::uint8_t> bytes, const std::any& userData) {
  return ParseBinaryFrom(bytes, userData, {});
}

bool DataTableBase::ParseTextFrom(std::string_view text, const std::any& userData,
                                  std::string_view source) {
  // An editor's byte-order mark would otherwise glue itself to the first row's id.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  Rows parsed;
  std::size_t pos = 0;
  int lineNumber = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    // Counted before blank and "#" lines are skipped, so the logged number matches the line an
    // editor shows.
    ++lineNumber;
    pos = end;
    // CR LF is stepped over as one break. In "1\r\n2" the first line ends at 1 and pos moves to 3;
    // stepping by one would see an empty line between CR and LF and count it.
    if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    // Only a truly empty line or a "#" in the first column is skipped; a line of spaces still goes
    // to the row class.
    if (line.empty() || line.front() == '#') continue;

    std::string problem;
    try {
      auto row = CreateDataRow();
      if (!row->ParseDataRow(line, userData)) {
        problem = "the row class rejected the row";
      } else {
        problem = parsed.Add(std::move(row));
      }
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (!problem.empty()) {
      LogFailure(source, Str("line ", lineNumber), problem);
      return false;
    }
  }
  // Input without a single row gets here as well: it counts as a success and leaves the table
  // empty.
  Adopt(std::move(parsed));
  return true;
}

bool DataTableBase::ParseBinaryFrom(std::span<const std::uint8_t> bytes, const std::any& userData,
                                    std::string_view source) {
  // Row classes take offsets and lengths as int, so this limit keeps the cast of the file position
  // below in range.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    LogFailure(source, "file", Str(bytes.size(), " bytes is more than a table can hold"));
    return false;
  }
  Rows parsed;
  BinaryReader file(bytes);
  int record = 0;
  while (!file.AtEnd()) {
    ++record;
    // Taken before the length is read, so the log points at the first byte of the record's length
    // prefix.
    const std::size_t offset = file.Position();
    std::string problem;
    try {
      const std::int32_t length = file.Read7BitEncodedInt();
      // The bytes left are counted after the prefix: a length of 12 with 10 bytes remaining fails
      // here, before a row is made. A length of 0 passes and is left to the row class to judge.
      if (length < 0 || static_cast<std::size_t>(length) > file.Remaining()) {
        throw DataParseError(Str("record length ", length, " does not fit the ", file.Remaining(),
                                 " bytes left"));
      }
      // An offset into the whole data, not into the record, because the row is handed the full
      // span.
      const int start = static_cast<int>(file.Position());
      auto row = CreateDataRow();
      if (!row->ParseDataRow(bytes, start, length, userData)) {
        problem = "the row class rejected the row";
      } else {
        problem = parsed.Add(std::move(row));
      }
      // The next record starts after the full length, whatever the row read.
      file.Skip(static_cast<std::size_t>(length));
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (!problem.empty()) {
      LogFailure(source, Str("record ", record, " (byte ", offset, ")"), problem);
      return false;
    }
  }
  Adopt(std::move(parsed));
  return true;
}

// Each row goes into a scratch writer first, because its length has to be written ahead of its
// body. `out` is assigned only after the last row, so a failure leaves the caller's buffer as it
// was.
bool DataTableBase::WriteBinary(std::vector<std::uint8_t>& out) const {
  BinaryWriter table;
  BinaryWriter record;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // The scratch writer is reused; without this each record would also contain the rows before
    // it.
    record.Clear();
    if (!rows_[i]->WriteDataRow(record)) {
      LogFailure({}, Str("row ", i + 1), "the row class has no binary writer");
      return false;
    }
    table.Write7BitEncodedInt(static_cast<std::int32_t>(record.Bytes().size()));
    table.WriteBytes(record.Bytes());
  }
  out = table.Bytes();
  return true;
}

// Destroys the row objects, so row pointers handed out earlier must not be used afterwards.
void DataTableBase::RemoveAllDataRows() {
  rows_.clear();
  index_.clear();
}

void DataTableBase::LogFailure(std::string_view source, std::string_view where,
                               std::string_view problem) const {
  // ParseText, ParseBinary and WriteBinary have no asset name to give, so their messages leave it
  // out.
  if (source.empty()) {
    Log::Error(Str("[DataTable] '", FullName(), "' failed to load: ", where, ": ", problem));
  } else {
    Log::Error(Str("[DataTable] '", FullName(), "' failed to load from '", source, "': ", where, ": ",
                   problem));
  }
}

void DataTableBase::Adopt(Rows&& parsed) {
  // The previous rows are destroyed here, so row pointers obtained before a successful reload no
  // longer hold.
  rows_ = std::move(parsed.rows);
  index_ = std::move(parsed.index);
}

}  // namespace carvex
