// tablec: text data table -> binary data table.
//
//   tablec [--class Kestrel.DRLevelMapInfo] LevelMapInfo.txt LevelMapInfo.bytes
//
// Without --class the row class comes from the input's file name the way the game names tables
// ("LevelMapInfo_Hard.txt" -> Kestrel.DRLevelMapInfo). The text is read with the row class's text
// parser and every row written with its binary writer, in file order.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/level/data_row_classes.h"
#include "game/level/data_table_extension.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tablec [--class <RowClass>] <input.txt> <output.bytes>\n"
               "  Compiles a tab-separated text data table into its binary form.\n"
               "  --class  full row class name, e.g. Kestrel.DRLevelMapInfo (default: from the input name)\n");
  return 2;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes next to the target and renames, so an interrupted run never leaves half a table.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string className;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--class" && i + 1 < argc) {
      className = argv[++i];
    } else if (arg == "-h" || arg == "--help" || arg.starts_with("--")) {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return Usage();
  const std::filesystem::path input = files[0];
  const std::filesystem::path output = files[1];

  const carvex::DataRowClass* rowClass = nullptr;
  std::string tableName;
  if (!className.empty()) {
    rowClass = Kestrel::DataRowClasses().Find(className);
  } else if (const auto target = Kestrel::DataTableExtension::ResolveDataTableName(input.stem().string())) {
    rowClass = target->rowClass;
    tableName = target->name;
  }
  if (rowClass == nullptr) {
    std::fprintf(stderr, "tablec: no row class for '%s'\n",
                 className.empty() ? input.stem().string().c_str() : className.c_str());
    return 1;
  }

  std::string text;
  if (!ReadFile(input, text)) {
    std::fprintf(stderr, "tablec: cannot read '%s'\n", input.string().c_str());
    return 1;
  }
  const auto table = rowClass->CreateTable(tableName);
  std::vector<std::uint8_t> bytes;
  // The table logs which line failed and why.
  if (!table->ParseText(text) || !table->WriteBinary(bytes)) {
    std::fprintf(stderr, "tablec: '%s' not compiled\n", input.string().c_str());
    return 1;
  }
  if (!WriteFile(output, bytes)) {
    std::fprintf(stderr, "tablec: cannot write '%s'\n", output.string().c_str());
    return 1;
  }
  carvex::Log::Info(carvex::Str("tablec: ", table->Count(), " rows of ", rowClass->name, " -> ",
                                output.string(), " (", bytes.size(), " bytes)"));
  return 0;
}
