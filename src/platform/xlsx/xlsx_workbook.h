// Our SpreadsheetML writer: a workbook of one sheet built from a fixed template, cells set by
// sheet, row and column, saved as an .xlsx package. Window-free and Qt-free.
//
// Texts are UTF-8. A text that is a plain decimal number (an optional "-", digits with at most
// one point) becomes a numeric cell; any other non-empty text a shared string; an empty text a
// cell without a value.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vn {

// Sheet limits of the format.
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;

// One file of the package: its name inside the archive and its bytes.
struct PackagePart {
  std::string name;
  std::string content;
};

// Writes a package's parts, in order, into a zip archive at a path. The workbook only decides
// the path and the parts; the packing sits behind this so the XML can be checked on its own.
class PackageWriter {
 public:
  virtual ~PackageWriter() = default;
  // True when the archive was written completely; the file may be left behind on failure.
  virtual bool write_package(const std::string& path, const std::vector<PackagePart>& parts) = 0;
};

class XlsxWorkbook {
 public:
  // Packs with the given writer (null: the workbook is never saved).
  explicit XlsxWorkbook(std::shared_ptr<PackageWriter> writer);
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // Makes the object an empty workbook with one sheet, dropping anything held before.
  bool new_workbook();
  // Sets one cell; sheet, row and column count from 1 (column 1 is column A). False without a
  // workbook, or for a sheet other than 1 or a row or column outside the sheet.
  bool set_cell(int sheet, int row, int column, std::string_view text);
  // Writes the workbook and returns the path written, or an empty text on failure. A path not
  // ending in ".xlsx" gets it appended; an existing file is never touched: the workbook then goes
  // under the same name with "_OOXML_" and the millisecond tick count before ".xlsx".
  std::string save_workbook(const std::string& path);
  // Releases the workbook and everything it holds.
  void destroy_object();

  bool has_workbook() const { return open_; }
  // The package as save_workbook would write it.
  std::vector<PackagePart> package_parts() const;

  // The millisecond tick count used for a replacement name (tests set their own).
  void set_tick_source(std::function<std::uint64_t()> ticks);

 private:
  enum class CellKind : std::uint8_t { blank, number, text };
  struct Cell {
    int column = 0;
    CellKind kind = CellKind::blank;
    int index = 0;  // into numbers_ or strings_
  };

  int intern(std::vector<std::string>& pool, std::unordered_map<std::string, int>& lookup,
             std::string_view text);
  std::string sheet_xml() const;
  std::string shared_strings_xml() const;

  std::shared_ptr<PackageWriter> writer_;
  std::function<std::uint64_t()> ticks_;
  bool open_ = false;
  // Row number to its cells, kept in column order.
  std::map<int, std::vector<Cell>> rows_;
  std::vector<std::string> numbers_;
  std::unordered_map<std::string, int> number_index_;
  std::vector<std::string> strings_;
  std::unordered_map<std::string, int> string_index_;
  std::int64_t string_cells_ = 0;
};

// The system's millisecond tick count (time since boot).
std::uint64_t system_tick_count();

// The writer's exit routine, run once when the program ends.
void xlsx_writer_exit();

}  // namespace vn
