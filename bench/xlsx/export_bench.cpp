// Exporting an attendance grid of a title row and 100,000 records × 11 columns through our
// workbook writer, as the export drives it (texts cell by cell, packed with the zip library
// mapped at start-up), against libxlsxwriter writing the same cells.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/embedded_zip_library.h"
#include "platform/xlsx/xlsx_workbook.h"
#include "platform/xlsx/zip_library_writer.h"
#include "support/sheet_records.h"
#include "support/temp_folder.h"

namespace {

constexpr int kRecords = 100'000;
constexpr int kColumns = 11;
constexpr int kEmployees = 200;

// One cell as the grid holds it, with the type our writer gives its text, so that libxlsxwriter
// is handed the same value already typed.
struct Cell {
  enum class Kind { blank, number, text } kind;
  std::string text;
  double number = 0;
};

Cell text_cell(std::string text) {
  return {text.empty() ? Cell::Kind::blank : Cell::Kind::text, std::move(text)};
}
Cell number_cell(std::string text) {
  const double value = std::strtod(text.c_str(), nullptr);
  return {Cell::Kind::number, std::move(text), value};
}

// The attendance layout: numbers and short Chinese texts, a leave time on some records only.
const std::vector<std::vector<Cell>>& grid() {
  static const std::vector<std::vector<Cell>> rows = [] {
    std::vector<std::vector<Cell>> r;
    r.reserve(kRecords + 1);
    std::vector<Cell> titles;
    for (const char* title : {"编号", "姓名", "日期", "正班工时", "加班时长", "加班时间", "件数",
                              "旷工天数", "迟到分钟", "请假时长", "请假时间"})
      titles.push_back(text_cell(title));
    r.push_back(std::move(titles));
    for (int i = 0; i < kRecords; ++i) {
      const int day_number = i / kEmployees;
      r.push_back({number_cell(std::to_string(i + 1)),
                   text_cell("员工" + std::to_string(1000 + i % kEmployees)),
                   text_cell(vn::test_support::record_date_text(
                       2018 + day_number / 250, 1 + day_number % 250 / 21, 1 + day_number % 21)),
                   number_cell(i % 3 == 0 ? "8.5" : "8"), number_cell(i % 2 ? "0.25" : "1.5"),
                   text_cell("18:00-19:30"), number_cell(std::to_string(i % 7)),
                   number_cell(i % 50 == 0 ? "0.5" : "0"), number_cell(std::to_string(i % 11)),
                   number_cell(i % 9 == 0 ? "4" : "0"),
                   text_cell(i % 9 == 0 ? "08:00-12:00" : "")});
    }
    return r;
  }();
  return rows;
}

const vn::test_support::TempFolder& folder() {
  static const vn::test_support::TempFolder f;  // removed at exit
  if (f.path().empty()) std::abort();
  return f;
}

std::uintmax_t size_of(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Our writer, as the export uses it. The file is removed first: the writer never replaces one.
std::uintmax_t write_ours(const std::string& path) {
  std::remove(path.c_str());
  vn::XlsxWorkbook workbook(
      std::make_shared<vn::ZipLibraryWriter>(vn::load_embedded_zip_library()));
  workbook.new_workbook();
  const auto& rows = grid();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < kColumns; ++c) workbook.set_cell(1, r + 1, c + 1, rows[r][c].text);
  if (workbook.save_workbook(path) != path) std::abort();
  workbook.destroy_object();
  return size_of(path);
}

std::uintmax_t write_libxlsxwriter(const std::string& path) {
  std::remove(path.c_str());
  lxw_workbook* workbook = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook, nullptr) : nullptr;
  if (!sheet) std::abort();
  const auto& rows = grid();
  for (lxw_row_t r = 0; r < rows.size(); ++r)
    for (lxw_col_t c = 0; c < kColumns; ++c) {
      const Cell& cell = rows[r][c];
      if (cell.kind == Cell::Kind::number)
        worksheet_write_number(sheet, r, c, cell.number, nullptr);
      else if (cell.kind == Cell::Kind::text)
        worksheet_write_string(sheet, r, c, cell.text.c_str(), nullptr);
    }
  if (workbook_close(workbook) != LXW_NO_ERROR) std::abort();
  return size_of(path);
}

void map_zip_library() {
  if (!vn::load_embedded_zip_library()) std::abort();
}

constexpr std::int64_t kCells = static_cast<std::int64_t>(kRecords + 1) * kColumns;

// One writer alone, its file written again each iteration.
void write_repeatedly(benchmark::State& state, std::uintmax_t (*write)(const std::string&),
                      const std::string& name) {
  map_zip_library();
  grid();
  const std::string path = folder().file(name);
  std::uintmax_t bytes = 0;
  for (auto _ : state) bytes = write(path);
  state.SetItemsProcessed(state.iterations() * kCells);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_OurWorkbookWriter(benchmark::State& state) {
  write_repeatedly(state, write_ours, "ours.xlsx");
}
BENCHMARK(BM_OurWorkbookWriter)->Unit(benchmark::kMillisecond);

void BM_Libxlsxwriter(benchmark::State& state) {
  write_repeatedly(state, write_libxlsxwriter, "libxlsxwriter.xlsx");
}
BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond);

// Both writers in turn, so that a busy machine slows both alike: "ratio" is our time over
// libxlsxwriter's, "size_ratio" our file's size over its file's.
void BM_OursOverLibxlsxwriter(benchmark::State& state) {
  map_zip_library();
  grid();
  const std::string ours_path = folder().file("ours.xlsx");
  const std::string theirs_path = folder().file("libxlsxwriter.xlsx");
  std::chrono::duration<double> ours{}, theirs{};
  std::uintmax_t ours_bytes = 0, theirs_bytes = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    ours_bytes = write_ours(ours_path);
    const auto t1 = std::chrono::steady_clock::now();
    theirs_bytes = write_libxlsxwriter(theirs_path);
    const auto t2 = std::chrono::steady_clock::now();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  state.counters["ratio"] = ours.count() / theirs.count();
  state.counters["ours_bytes"] = static_cast<double>(ours_bytes);
  state.counters["libxlsxwriter_bytes"] = static_cast<double>(theirs_bytes);
  state.counters["size_ratio"] =
      static_cast<double>(ours_bytes) / static_cast<double>(theirs_bytes);
}
BENCHMARK(BM_OursOverLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
