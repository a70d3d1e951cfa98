// Print preview, printing and export of the main grid: exports read back with openpyxl, prints
// written to PDF files and read back with pdftotext, every prompt answered by the responder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/embedded_zip_library.h"
#include "grid/print_export.h"
#include "platform/gridctl/grid_model.h"
#include "platform/gridctl/view/grid_print.h"
#include "platform/ui/modal.h"
#include "sheets/grid_layouts.h"
#include "support/xlsx_read_back.h"

namespace vn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Writes rows into the grid from row 0, column 0.
void put_rows(GridModel& grid, const Rows& rows) {
  // Rows may be shorter than the grid, and cells not listed keep their text. An empty first row {}
  // therefore leaves the titles set by the layout in place.
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) grid.set_cell_text(r, c, rows[r][c]);
}

// A file that cannot be opened gives an empty array, so callers check for emptiness before
// comparing contents.
QByteArray file_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Exports go into a temporary folder of the test's own, and the responder stands in for the user
// at the dialogs. The zip library must load first, since each export is handed its handle.
class GridExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(load_embedded_zip_library(), nullptr);
  }

  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

  // Runs the export with the dialog answered by `answer` (empty: cancelled) and its result
  // acknowledged.
  void run_export(const GridModel& grid, const std::string& answer) {
    // Forgets the dialogs of earlier exports, so that what a test then reads belongs to this run
    // alone.
    responder.clear_shown();
    responder.answer_file(QString::fromStdString(answer));
    // A cancelled export shows no result message, so none is answered.
    if (!answer.empty()) responder.answer_message(kButtonOk);
    grid_export_data(grid, load_embedded_zip_library(), nullptr);
  }

  // Sorted by name, which lets a test address the files by index.
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir;
  ModalResponder responder;
};

// Grid column 0 is left out and the rest move one to the left: the 8.5 in grid row 1, column 3
// arrives in C2. Text that is a plain number, such as "-1845", becomes a numeric cell, while dates
// and time spans stay strings. An empty cell reads back as "n" with the value "None".
TEST_F(GridExportTest, SheetLayoutsLandWithoutColumnZero) {
  struct Case {
    const char* name;
    int layout;  // -1: a free table of its own size
    int rows;
    int columns;
    Rows content;
    std::vector<std::pair<std::string, test::ReadCell>> cells;
    int max_row;
    int max_column;
  };
  // The expected size shows what is trimmed. The attendance grid has 30 rows but ends at sheet row
  // 3, the titles plus two records, while its blank last columns still count towards the 14. In
  // the last case the text in grid row 2 makes sheet row 3 the end; the numbers in column 0 of the
  // rows below do not count as content.
  const std::vector<Case> cases = {
      {"attendance",
       attendance_layout,
       30,
       kLayoutColumns,
       {{},
        {"17", "张三", "2018年11月3日", "8.5", "2", "12:30-13:30", "", "", "5"},
        {"18", "<李&四>", "2018年11月4日", "8"}},
       {{"A1", {"s", "姓名"}},
        {"J1", {"s", "请假时间"}},
        {"K1", {"n", "None"}},
        {"N1", {"n", "None"}},
        {"A2", {"s", "张三"}},
        {"B2", {"s", "2018年11月3日"}},
        {"C2", {"n", "8.5"}},
        {"D2", {"n", "2"}},
        {"E2", {"s", "12:30-13:30"}},
        {"F2", {"n", "None"}},
        {"H2", {"n", "5"}},
        {"A3", {"s", "<李&四>"}},
        {"C3", {"n", "8"}}},
       3,  // the empty rows below the records are left out
       14},
      {"wages",
       wage_layout,
       4,
       kLayoutColumns,
       {{},
        {"1", "张三", "2018年11月", "176", "", "", "", "", "", "1760.5"},
        {"2", "总计"},
        {"3", "李四", "2018年11月", "0", "", "", "", "", "", "", "", "", "", "1845", "-1845"}},
       {{"A1", {"s", "姓名"}},
        {"N1", {"s", "所得工资(元)"}},
        {"A2", {"s", "张三"}},
        {"I2", {"n", "1760.5"}},
        {"A3", {"s", "总计"}},
        {"M4", {"n", "1845"}},
        {"N4", {"n", "-1845"}}},
       4,
       14},
      {"free table",
       -1,
       3,
       4,
       {{"x", "a", "b", "c"}, {"1", "d", "", "f"}, {"2", "g", "h", "9"}},
       {{"A1", {"s", "a"}},
        {"C1", {"s", "c"}},
        {"A2", {"s", "d"}},
        {"B2", {"n", "None"}},
        {"C3", {"n", "9"}}},
       3,
       3},
      {"free table with empty rows",
       -1,
       8,
       3,
       {{"x", "a", "b"}, {"1"}, {"2", "", "c"}, {"3"}, {"4"}},
       {{"A1", {"s", "a"}}, {"A2", {"n", "None"}}, {"B3", {"s", "c"}}},
       3,  // an empty row between others stays; the numbered ones after the last go
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridModel grid(c.rows, c.columns);
    // Must come before put_rows, since it sets the layout's titles that an empty first row of
    // content relies on.
    if (c.layout >= 0) set_grid_columns(grid, c.layout, 1024);
    put_rows(grid, c.content);
    // Exporting must not alter the grid, so a copy is kept and compared cell by cell at the end.
    const GridModel before = grid;
    const std::string file = path(c.name) + ".xlsx";
    run_export(grid, file);

    const std::vector<ModalRequest> dialogs = responder.shown(ModalKind::file_dialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].file_kind, FileDialogKind::save);
    EXPECT_EQ(dialogs[0].filter, "表格文件(*.xlsx)|*.xlsx");
    EXPECT_EQ(dialogs[0].default_extension, "xlsx");
    EXPECT_TRUE(dialogs[0].title.isEmpty());
    const std::vector<ModalRequest> messages = responder.shown(ModalKind::message_box);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "导出成功");
    EXPECT_EQ(messages[0].title, "信息：");
    EXPECT_EQ(messages[0].icon, kIconNone);
    EXPECT_FALSE(messages[0].yes_no);

    const test::ReadBook book = test::read_workbook(file);
    ASSERT_TRUE(book.ok) << book.error;
    EXPECT_EQ(book.sheets, 1);
    EXPECT_EQ(book.max_row, c.max_row);
    EXPECT_EQ(book.max_column, c.max_column);
    // Checks just the listed cells; the sheet's overall size was settled above.
    for (const auto& [reference, cell] : c.cells)
      EXPECT_EQ(book.at(reference), cell) << reference << ": " << book.at(reference).value;
    for (int r = 0; r < grid.rows(); ++r)
      for (int col = 0; col < grid.columns(); ++col)
        ASSERT_EQ(grid.cell_text(r, col), before.cell_text(r, col));
  }
}

// A grid with titles alone and one without any rows must return before the file dialog. A
// cancelled dialog is the third way out: one dialog shown, no message, no file.
TEST_F(GridExportTest, NothingAskedOrWrittenWithoutRowsOrAnswer) {
  GridModel titles_only(1, kLayoutColumns);
  set_grid_columns(titles_only, attendance_layout, 1024);
  GridModel empty;
  for (const GridModel* grid : {&titles_only, &empty}) {
    grid_export_data(*grid, load_embedded_zip_library(),
                     nullptr);  // a dialog would be declined and recorded
    EXPECT_TRUE(responder.shown().empty());
  }
  GridModel grid(3, 4);
  put_rows(grid, {{"", "a"}, {"", "b"}});
  run_export(grid, "");  // cancelled
  EXPECT_EQ(responder.shown().size(), 1u);
  EXPECT_TRUE(responder.messages().isEmpty());
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(GridExportTest, ExistingFileStaysAndNamesFollowTheExtensionRule) {
  GridModel grid(2, 3);
  put_rows(grid, {{"", "甲"}, {"", "first"}});
  run_export(grid, path("book.xlsx"));
  const QByteArray first = file_bytes(dir.filePath("book.xlsx"));
  ASSERT_FALSE(first.isEmpty());

  // Makes the two exports tell apart, so the test can prove which file holds which contents.
  grid.set_cell_text(1, 1, "second");
  run_export(grid, path("book.xlsx"));
  EXPECT_EQ(responder.messages(), QStringList{"导出成功"});
  EXPECT_EQ(file_bytes(dir.filePath("book.xlsx")), first);
  const QStringList files = entries();
  ASSERT_EQ(files.size(), 2);
  // The second export gets a new name with digits after "_OOXML_". It is files[1] because '.'
  // sorts before '_', which puts book.xlsx first.
  EXPECT_TRUE(QRegularExpression("^book_OOXML_[0-9]+\\.xlsx$").match(files[1]).hasMatch())
      << files[1].toStdString();
  EXPECT_EQ(test::read_workbook(dir.filePath(files[1]).toStdString()).at("A2").value, "second");
  EXPECT_EQ(test::read_workbook(path("book.xlsx")).at("A2").value, "first");
  // Nothing is replaced, so the save dialog must not ask whether to replace the file.
  for (const ModalRequest& dialog : responder.shown(ModalKind::file_dialog))
    EXPECT_EQ(dialog.existing, ExistingFile::never_replaced);

  // The extension is compared with regard to case: .XLSX does not count as .xlsx, so the ending is
  // added and the file becomes caps.XLSX.xlsx.
  run_export(grid, path("caps.XLSX"));
  EXPECT_EQ(responder.messages(), QStringList{"导出成功"});
  EXPECT_TRUE(test::read_workbook(path("caps.XLSX.xlsx")).ok);
}

TEST_F(GridExportTest, UnwritableTargetReportsFailure) {
  GridModel grid(2, 3);
  put_rows(grid, {{"", "甲"}, {"", "乙"}});
  // The folder "missing" does not exist. The failure must be reported once and leave neither a
  // file nor a changed grid behind.
  run_export(grid, path("missing/book.xlsx"));
  EXPECT_EQ(responder.messages(), QStringList{"导出失败"});
  EXPECT_TRUE(entries().isEmpty());
  EXPECT_EQ(grid.cell_text(1, 1), "乙");
}

class GridPrintCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // The "-" sends the text to standard output. EXPECT is used instead of ASSERT because a fatal
  // assertion cannot be used in a function that returns a value.
  static QString pdf_text(const QString& file) {
    QProcess p;
    p.start("pdftotext", {file, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  QTemporaryDir dir;
};

TEST_F(GridPrintCommandTest, PrintsTheGridOnTheUnitsPrinter) {
  GridModel grid(4, kLayoutColumns);
  set_grid_columns(grid, attendance_layout, 1024);
  put_rows(grid, {{},
                  {"1", "张三", "2018年11月3日", "8.5"},
                  {"2", "Smith", "", "7.25", "", "", "", "", "", "", "12:00-13:00"}});
  PrinterUnit unit;
  EXPECT_EQ(unit.objectName(), "打印机1");
  const QString file = dir.filePath("grid.pdf");
  // With an output file set, the unit prints into a PDF instead of on a system printer, so the
  // test needs no printer.
  unit.set_output_file(file);
  grid_print(grid, unit);
  const QString text = pdf_text(file);
  for (const char* word : {"姓名", "张三", "8.5", "Smith", "7.25", "请假时间", "12:00-13:00"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();

  // An output file that cannot be written prints nothing and says nothing.
  ModalResponder responder;
  unit.set_output_file(dir.filePath("missing/grid.pdf"));
  grid_print(grid, unit);
  EXPECT_FALSE(QFile::exists(dir.filePath("missing/grid.pdf")));
  EXPECT_TRUE(responder.shown().empty());

  // Back to the system's printers: none installed means no printer and no job, and the user
  // is told so.
  unit.set_output_file(QString());
  // Runs just on machines without a printer; elsewhere the call would send a real job. A null
  // printer() must lead to the warning and not to an attempt to print.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    EXPECT_EQ(unit.printer(), nullptr);
    responder.answer_message(kButtonOk);
    grid_print(grid, unit);
    EXPECT_EQ(responder.messages(), QStringList{QStringLiteral("没有安装打印机，无法打印。")});
    EXPECT_EQ(responder.shown().at(0).icon, kIconWarning);
  }
}

TEST_F(GridPrintCommandTest, ASheetPrintsNoPagesOfEmptyColumns) {
  // A month of a small workshop, nobody on leave: the columns from 请假时间 on hold nothing
  // but a title and need no pages of their own.
  constexpr int kRecords = 300;
  GridModel grid(kRecords + 1, kLayoutColumns);
  set_grid_columns(grid, attendance_layout, 1024);
  // Starts with one empty row, which keeps the layout's titles in row 0. The records below fill
  // columns 0 to 9 and leave those from 10 on empty.
  Rows rows(1);
  for (int r = 1; r <= kRecords; ++r)
    rows.push_back({std::to_string(r), "员工" + std::to_string(r), "2026年12月1日", "8", "0", "",
                    "0", "0", "0", "0"});
  put_rows(grid, rows);
  PrinterUnit unit;
  const QString file = dir.filePath("sheet.pdf");
  unit.set_output_file(file);
  // pdftotext ends each page with a form feed, so splitting there gives one text per page.
  // Skipping empty parts drops the piece after the last form feed.
  const auto print_pages = [&] {
    grid_print(grid, unit);
    return pdf_text(file).split('\f', Qt::SkipEmptyParts);
  };
  const QStringList pages = print_pages();
  std::cout << "300 records without leave times: " << pages.size() << " pages\n";
  ASSERT_GT(pages.size(), 1);
  // The page count worked out in advance must agree with the pages really printed, since the
  // preview's question relies on that count.
  EXPECT_EQ(pages.size(), grid_page_count(grid, *unit.printer()));
  for (const QString& page : pages) {
    EXPECT_TRUE(page.contains("姓名"));
    EXPECT_TRUE(page.contains("请假时长"));
    EXPECT_FALSE(page.contains("请假时间"));
  }

  // One leave time brings its column back, on pages of its own.
  grid.set_cell_text(kRecords, 10, "9:00-10:00");
  const QStringList with_leave = print_pages();
  std::cout << "with one leave time: " << with_leave.size() << " pages\n";
  // The column does not fit beside the others, so each block of rows needs a second page and the
  // total doubles. The leave time is in the last record and is therefore expected on the very last
  // page.
  EXPECT_EQ(with_leave.size(), 2 * pages.size());
  EXPECT_TRUE(with_leave.back().contains("9:00-10:00"));
}

TEST_F(GridPrintCommandTest, PreviewRunsModallyThroughTheResponder) {
  GridModel grid(40, 4);
  put_rows(grid, {{"", "甲", "乙"}, {"1", "张三", "8.5"}});
  ModalResponder responder;
  int pages = -1;
  // This runs while the preview is open and must end with reject(), or the modal call below would
  // not return. updatePreview() has the pages generated before they are counted. A failed ASSERT
  // leaves just the lambda, and pages then keeps its -1, which fails the final check.
  responder.answer_window([&](QWidget* window) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(window);
    ASSERT_NE(preview, nullptr);
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->updatePreview();
    pages = widget->pageCount();
    preview->reject();
  });
  grid_print_preview(grid, nullptr);
  EXPECT_EQ(responder.shown(ModalKind::window).size(), 1u);
  EXPECT_GE(pages, 1);
}

// A sheet of that many records in the attendance layout.
GridModel sheet_of(int records) {
  // One row more than the records, for the titles in row 0. The records fill columns 0, 1 and 3.
  GridModel grid(records + 1, kLayoutColumns);
  set_grid_columns(grid, attendance_layout, 1024);
  for (int r = 1; r <= records; ++r) {
    grid.set_cell_text(r, 0, std::to_string(r));
    grid.set_cell_text(r, 1, "员工" + std::to_string(r));
    grid.set_cell_text(r, 3, "8");
  }
  return grid;
}

TEST_F(GridPrintCommandTest, APreviewOfManyPagesAsksFirst) {
  QPrinter page;  // the preview's own printer
  const int records = 30'000;
  GridModel grid = sheet_of(records);
  // Counted on a default printer, which has to give the same number as the preview, because the
  // expected question quotes it.
  const int pages = grid_page_count(grid, page);
  ASSERT_GT(pages, kPreviewPagesWithoutAsking);
  std::cout << records << " records: " << pages << " pages\n";
  {
    // Each scope has a responder of its own, so an answer or a recorded dialog from one round
    // cannot reach the next.
    ModalResponder responder;
    responder.answer_message(kButtonNo);
    grid_print_preview(grid, nullptr);
    EXPECT_EQ(
        responder.messages(),
        QStringList{QStringLiteral("打印预览共有%1页，生成需要较长时间并占用大量内存，是否继续？")
                        .arg(pages)});
    EXPECT_TRUE(responder.shown().at(0).yes_no);
    EXPECT_EQ(responder.shown().at(0).icon, kIconQuestion);
    EXPECT_TRUE(responder.shown(ModalKind::window).empty()) << "declined: no preview";
  }
  {
    ModalResponder responder;
    responder.answer_message(kButtonYes).close_window();
    grid_print_preview(grid, nullptr);
    EXPECT_EQ(responder.shown(ModalKind::window).size(), 1u) << "confirmed: the preview";
  }
  // At the limit it opens without a question.
  while (grid_page_count(grid, page) > kPreviewPagesWithoutAsking) grid.set_rows(grid.rows() - 40);
  // The loop above removes 40 rows at a time, so it stops at the limit or slightly below it. No
  // message is answered here, because none may appear.
  ModalResponder responder;
  responder.close_window();
  grid_print_preview(grid, nullptr);
  EXPECT_TRUE(responder.messages().isEmpty());
  EXPECT_EQ(responder.shown(ModalKind::window).size(), 1u);
}

// The resident memory of the process, in bytes.
long resident_bytes() {
  // The first two numbers in statm are the total and the resident size, both in pages. The second
  // times the page size gives bytes: 1000 pages of 4096 bytes are 4096000. If the file cannot be
  // opened or read, the result is 0.
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

TEST_F(GridPrintCommandTest, AClosedPreviewGivesItsMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory for itself";
#endif
  // Built before the first measurement, so the grid's own memory is not counted as the preview's.
  const GridModel grid = sheet_of(20'000);
  ModalResponder responder;
  long before = 0, shown = 0;
  responder.answer_window([&](QWidget* window) {
    auto* widget = window->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->updatePreview();
    // Measured after the pages exist and before the dialog closes, which is when the preview holds
    // the most memory this test looks at.
    shown = resident_bytes();
    static_cast<QDialog*>(window)->reject();
  });
  before = resident_bytes();
  grid_print_preview(grid, nullptr);
  const long after = resident_bytes();
  std::cout << "preview of " << grid_page_count(grid, QPrinter())
            << " pages: " << (shown - before) / (1 << 20) << " MB while shown, "
            << (after - before) / (1 << 20) << " MB kept\n";
  // A shift by 20 turns megabytes into bytes, so the preview must have grown the process by more
  // than 50 MB. With less, ordinary allocator noise could decide the result.
  ASSERT_GT(shown - before, 50L << 20) << "too small a preview to tell";
  // Some memory may stay with the allocator, so a quarter is tolerated: after growth of 200 MB,
  // less than 50 MB may remain.
  EXPECT_LT(after - before, (shown - before) / 4);
}

}  // namespace
}  // namespace vn
