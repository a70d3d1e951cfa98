#include "platform/xlsx/xlsx_workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/xlsx/xlsx_xml.h"

namespace vn {

namespace {

constexpr const char* kXmlHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                 "\n";
constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Names tried after the tick count's own before the save gives up.
constexpr int kReplacementAttempts = 1000;

// The fixed parts of the one-sheet template.
std::string content_types_xml() {
  return std::string(kXmlHead) +
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
         R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
         R"(</Types>)";
}

std::string package_rels_xml() {
  return std::string(kXmlHead) +
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)";
}

std::string workbook_xml() {
  return std::string(kXmlHead) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
         kRelNamespace + "\">" +
         R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

// The target of rId1 is the sheet that workbook_xml refers to by the same id, so the two must
// change together. Targets are relative to the xl folder.
std::string workbook_rels_xml() {
  return std::string(kXmlHead) +
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
         R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
         R"(</Relationships>)";
}

// The cells in sheet_xml carry no style attribute, so they all take format 0, the single entry in
// cellXfs. Each count attribute has to match the number of elements inside it.
std::string styles_xml() {
  return std::string(kXmlHead) + "<styleSheet xmlns=\"" + kMainNamespace + "\">" +
         R"(<fonts count="1"><font><sz val="11"/><name val="宋体"/><family val="2"/><charset val="134"/></font></fonts>)"
         R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
         R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
         R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
         R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
         R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
         R"(</styleSheet>)";
}

std::string cell_reference(int row, int column) {
  return xlsx_column_name(column) + std::to_string(row);
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(std::shared_ptr<PackageWriter> writer)
    : writer_(std::move(writer)), ticks_(system_tick_count) {}

XlsxWorkbook::~XlsxWorkbook() = default;

bool XlsxWorkbook::new_workbook() {
  destroy_object();
  open_ = true;
  return true;
}

// Rows and pools are cleared together because the cells hold indices into the pools. The writer
// and the tick source stay, so the object can be used again through new_workbook.
void XlsxWorkbook::destroy_object() {
  open_ = false;
  rows_.clear();
  numbers_.clear();
  number_index_.clear();
  strings_.clear();
  string_index_.clear();
  string_cells_ = 0;
}

void XlsxWorkbook::set_tick_source(std::function<std::uint64_t()> ticks) {
  ticks_ = ticks ? std::move(ticks) : system_tick_count;
}

// Returns the index of text in pool, adding it when it is new. The index is the pool size before
// the addition: the third distinct text gets 2, and a repeat of it gets 2 again. Entries are never
// removed singly, since that would shift the indices other cells hold.
int XlsxWorkbook::intern(std::vector<std::string>& pool,
                         std::unordered_map<std::string, int>& lookup, std::string_view text) {
  auto [it, added] = lookup.try_emplace(std::string(text), static_cast<int>(pool.size()));
  if (added) pool.push_back(it->first);
  return it->second;
}

bool XlsxWorkbook::set_cell(int sheet, int row, int column, std::string_view text) {
  if (!open_ || sheet != 1 || row < 1 || row > kXlsxMaxRows || column < 1 ||
      column > kXlsxMaxColumns)
    return false;
  Cell cell;
  cell.column = column;
  if (text.empty()) {
    cell.kind = CellKind::blank;
  } else if (xlsx_is_number_text(text)) {
    cell.kind = CellKind::number;
    // The number is kept as written, not converted, so "1.50" reaches the sheet as 1.50 with no
    // rounding.
    cell.index = intern(numbers_, number_index_, text);
  } else {
    cell.kind = CellKind::text;
    cell.index = intern(strings_, string_index_, text);
  }
  // Creates the row on first use. The checks above have already passed, so a rejected call leaves
  // no empty row behind.
  std::vector<Cell>& cells = rows_[row];
  // Cells usually arrive left to right, so the common case appends.
  auto at = cells.empty() || cells.back().column < column
                ? cells.end()
                : std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const Cell& c, int col) { return c.column < col; });
  // Setting a cell again replaces it, so a column appears at most once in a row. An old text cell
  // leaves the count here and a new one joins it below: text over text leaves string_cells_
  // unchanged, a number over text lowers it by one.
  if (at != cells.end() && at->column == column) {
    if (at->kind == CellKind::text) --string_cells_;
    *at = cell;
  } else {
    // The insertion point is the first cell with a larger column, or the end, which keeps the row
    // sorted as lower_bound and sheet_xml need.
    cells.insert(at, cell);
  }
  if (cell.kind == CellKind::text) ++string_cells_;
  return true;
}

std::string XlsxWorkbook::sheet_xml() const {
  int last_column = 0;
  // Cells are in column order, so the last one of a row is its rightmost. With row 2 reaching
  // column C and row 5 reaching column B, the dimension becomes A1:C5.
  for (const auto& [row, cells] : rows_)
    if (!cells.empty()) last_column = std::max(last_column, cells.back().column);
  std::string dimension = "A1";
  if (!rows_.empty() && last_column > 0)
    dimension = "A1:" + cell_reference(rows_.rbegin()->first, last_column);

  std::string xml = std::string(kXmlHead) + "<worksheet xmlns=\"" + kMainNamespace +
                    "\" xmlns:r=\"" + kRelNamespace + "\"><dimension ref=\"" + dimension +
                    "\"/><sheetData>";
  // The map yields rows in ascending order, which the format expects of the rows in a sheet.
  for (const auto& [row, cells] : rows_) {
    const std::string number = std::to_string(row);
    xml += "<row r=\"" + number + "\">";
    for (const Cell& cell : cells) {
      xml += "<c r=\"" + xlsx_column_name(cell.column) + number + "\"";
      switch (cell.kind) {
        case CellKind::blank:
          xml += "/>";
          break;
        case CellKind::number:
          // Needs no escaping, as only digits and a point can get into numbers_.
          xml += "><v>" + numbers_[cell.index] + "</v></c>";
          break;
        case CellKind::text:
          // The type "s" marks the value as a position in the shared strings part, not as the
          // cell's own content.
          xml += " t=\"s\"><v>" + std::to_string(cell.index) + "</v></c>";
          break;
      }
    }
    xml += "</row>";
  }
  xml += "</sheetData></worksheet>";
  return xml;
}

// Writes the pool in index order, so that the n-th entry, from zero, is the one cells with index n
// point to. count is the number of text cells and uniqueCount the number of entries: three cells
// that all hold the same text give 3 and 1.
std::string XlsxWorkbook::shared_strings_xml() const {
  std::string xml = std::string(kXmlHead) + "<sst xmlns=\"" + kMainNamespace + "\" count=\"" +
                    std::to_string(string_cells_) + "\" uniqueCount=\"" +
                    std::to_string(strings_.size()) + "\">";
  for (const std::string& text : strings_) {
    // Without the preserve attribute, leading and trailing spaces of a text could be lost on
    // reading.
    xml += "<si><t xml:space=\"preserve\">";
    append_xml_text(xml, text);
    xml += "</t></si>";
  }
  xml += "</sst>";
  return xml;
}

std::vector<PackagePart> XlsxWorkbook::package_parts() const {
  // These names must agree with the part names in content_types_xml and the targets in the two
  // relationship parts.
  return {
      {"[Content_Types].xml", content_types_xml()},
      {"_rels/.rels", package_rels_xml()},
      {"xl/workbook.xml", workbook_xml()},
      {"xl/_rels/workbook.xml.rels", workbook_rels_xml()},
      {"xl/worksheets/sheet1.xml", sheet_xml()},
      {"xl/sharedStrings.xml", shared_strings_xml()},
      {"xl/styles.xml", styles_xml()},
  };
}

std::string XlsxWorkbook::save_workbook(const std::string& path) {
  if (!open_ || path.empty()) return {};
  // The name is claimed with an exclusive create before anything is written, so an existing file
  // (even one that appears meanwhile) is never overwritten. A replacement name that is taken too
  // moves on to the next tick.
  const std::string file_name = xlsx_file_name(path);
  std::string target = file_name;
  const std::uint64_t tick = ticks_();
  int fd = -1;
  for (int attempt = 0; attempt <= kReplacementAttempts; ++attempt) {
    if (attempt > 0) target = xlsx_replacement_name(file_name, tick + (attempt - 1));
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) return {};
  ::close(fd);
  if (!writer_ || !writer_->write_package(target, package_parts())) {
    ::unlink(target.c_str());  // only ever the file this save created
    return {};
  }
  return target;
}

std::uint64_t system_tick_count() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole seconds and the nanosecond rest are joined into milliseconds, the rest rounded down: 12
  // s and 345678901 ns give 12345.
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// Each save looks the zip library's exports up afresh, so the writer holds nothing past a save.
void xlsx_writer_exit() {}

}  // namespace vn
