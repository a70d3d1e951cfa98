// Printing the grid to real PDF files and reading the pages back with poppler's tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gridctl/view/grid_print.h"
#include "support/grid_view_probes.h"

namespace vn {
namespace {

using test::bgr;

// Gives each test a temporary folder of its own, deleted together with the fixture, and helpers
// that print a grid there and read the file back. The pdftotext and pdftoppm programs must be
// found on the search path.
class GridPrintTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a folder to print to.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString path(const char* name) { return dir.filePath(name); }

  // Fixes paper size and orientation, so that page breaks do not depend on the machine's default
  // paper.
  static void set_up_pdf(QPrinter& printer, const QString& file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
  }

  // The words of every page, in page order.
  static std::vector<QStringList> pdf_pages(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    // EXPECT is used because ASSERT can only return from functions without a result.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty. Only that last piece is dropped; a blank page still counts as a page.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    std::vector<QStringList> out;
    for (const QString& page : pages)
      out.push_back(page.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts));
    return out;
  }

  // Prints the grid to a new PDF file on A4 and returns its words page by page.
  std::vector<QStringList> print_pages(const GridModel& model, const QString& file) {
    QPrinter printer;
    set_up_pdf(printer, file);
    print_grid(model, &printer);
    return pdf_pages(file);
  }

  static QImage pdf_page_image(const QString& file, const QString& prefix) {
    QProcess p;
    // Renders only the first page. With -singlefile the page number is left out of the name, so
    // the image is found at the prefix plus ".png". At 48 dots per inch an A4 page is about 397 x
    // 561 pixels.
    p.start("pdftoppm", {"-r", "48", "-png", "-f", "1", "-l", "1", "-singlefile", file, prefix});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    return QImage(prefix + ".png");
  }

  QTemporaryDir dir;
};

TEST_F(GridPrintTest, TitlesOnEveryPageAndWideGridsContinueOnFurtherPages) {
  GridModel model;
  test::fill_titled(model, 130, 22);
  const QString file = path("wide.pdf");
  QPrinter printer;
  set_up_pdf(printer, file);
  // Asked before printing and compared with the real file below, so the count and the printing
  // must agree on where pages break.
  const int expected_pages = grid_page_count(model, printer);
  print_grid(model, &printer);

  const std::vector<QStringList> pages = pdf_pages(file);
  ASSERT_EQ(static_cast<int>(pages.size()), expected_pages);
  ASSERT_GE(pages.size(), 4u);  // more than one row band and more than one column band

  // Takes the row and column out of a cell's text: "c12_3" gives row 12 and column 3.
  static const QRegularExpression cell_word("^c(\\d+)_(\\d+)$");
  std::map<QString, int> seen;  // every cell text and on how many pages
  std::vector<std::set<int>> page_columns(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    const QStringList& words = pages[i];
    EXPECT_TRUE(words.contains("NO"));
    for (const QString& w : words) {
      const auto m = cell_word.match(w);
      if (!m.hasMatch()) continue;
      ++seen[w];
      const int column = m.captured(2).toInt();
      page_columns[i].insert(column);
      // The row's number and the column's title are printed with the cell.
      EXPECT_TRUE(words.contains("R" + m.captured(1))) << w.toStdString();
      EXPECT_TRUE(words.contains("H" + m.captured(2))) << w.toStdString();
    }
  }
  // Every cell printed exactly once.
  EXPECT_EQ(seen.size(), 129u * 21u);
  for (const auto& [word, count] : seen) EXPECT_EQ(count, 1) << word.toStdString();

  // Pages run down the first column band before the next one starts.
  EXPECT_TRUE(page_columns.front().count(1));
  EXPECT_FALSE(page_columns.front().count(21));
  EXPECT_TRUE(page_columns.back().count(21));
  EXPECT_FALSE(page_columns.back().count(1));
  // Equal columns on the first two pages mean that the second one went on further down, not to the
  // right.
  EXPECT_EQ(page_columns[0], page_columns[1]);
}

TEST_F(GridPrintTest, FormatsMergesAndHiddenTitlesArePrinted) {
  GridModel model;
  test::fill_titled(model, 6, 5);
  model.set_title_background_colour(bgr(0, 0, 230));
  // The green cell lies where the wide column meets the tall row, which makes its fill large
  // enough to find in the coarse page image.
  model.set_column_width(2, 200);
  model.set_row_height(3, 60);
  model.set_background_colour(3, 2, 3, 2, bgr(0, 200, 0));
  model.set_cell_text(1, 1, "MERGED");
  // Covers rows 1 to 2 and columns 1 to 3; only the text of its top left cell is shown.
  model.merge_cells(1, 1, 2, 3);
  const QString file = path("formats.pdf");
  const std::vector<QStringList> pages = print_pages(model, file);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].count("MERGED"), 1);
  // Hidden texts of a merge are not printed.
  EXPECT_FALSE(pages[0].contains("c2_2"));
  EXPECT_TRUE(pages[0].contains("c4_4"));

  const QImage image = pdf_page_image(file, path("formats"));
  ASSERT_FALSE(image.isNull());
  // Searches the whole page, so the test does not depend on exact positions, only on enough pixels
  // having the colour.
  EXPECT_GT(test::count_colour(image, image.rect(), QColor(0, 200, 0), 4), 50);
  EXPECT_GT(test::count_colour(image, image.rect(), QColor(0, 0, 230), 4), 50);

  // Without a fixed title row its cells print as plain cells, once.
  model.set_fixed_rows(0);
  const std::vector<QStringList> plain_pages = print_pages(model, path("plain.pdf"));
  ASSERT_EQ(plain_pages.size(), 1u);
  // A count of 2 would mean that the row was printed both as a title and as a plain row.
  EXPECT_EQ(plain_pages[0].count("H4"), 1);
}

TEST_F(GridPrintTest, OversizedAndEmptyGridsStillPrint) {
  struct Case {
    const char* name;
    std::function<void(GridModel&)> change;
    std::size_t pages;
    // A word each page must hold, page by page.
    std::vector<QString> words;
  };
  // Each case changes a 4 x 4 grid. With column 2 wider than the page, columns 1, 2 and 3 need a
  // page each, which gives three pages; a too tall row 2 does the same to rows 1, 2 and 3.
  const Case cases[] = {
      {"titles only", [](GridModel& m) { m.set_rows(1); }, 1, {"H3"}},
      {"a column wider than the page gets its own pages",
       [](GridModel& m) { m.set_column_width(2, 5000); },
       3,
       {"c1_1", "c1_2", "c1_3"}},
      {"a row taller than the page gets its own page",
       [](GridModel& m) { m.set_row_height(2, 5000); },
       3,
       {"c1_1", "c2_1", "c3_1"}},
      {"no fixed row or column",
       [](GridModel& m) {
         m.set_fixed_rows(0);
         m.set_fixed_columns(0);
       },
       1,
       {"NO"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridModel model;
    test::fill_titled(model, 4, 4);
    c.change(model);
    const std::vector<QStringList> pages =
        print_pages(model, path(("case" + std::to_string(n++) + ".pdf").c_str()));
    // Must hold before the loop, which uses the page number as index into the expected words.
    ASSERT_EQ(pages.size(), c.pages);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_TRUE(pages[i].contains(c.words[i])) << i;
      EXPECT_TRUE(pages[i].contains("NO")) << i;
    }
  }
}

TEST_F(GridPrintTest, TrailingEmptyColumnsAndRowsAreNotPrinted) {
  struct Case {
    const char* name;
    std::function<void(GridModel&)> change;
    // The grid cut to this size prints the same pages.
    int rows;
    int columns;
    const char* printed;
    const char* left_out;
  };
  // The sizes are the last index kept plus one: a colour at (150,6) keeps 151 rows and 7 columns,
  // and a merge down to (120,7) keeps 121 and 8.
  const Case cases[] = {
      {"empty cells and untitled columns", [](GridModel&) {}, 5, 4, "c4_3", nullptr},
      {"a format of its own keeps its row and column",
       [](GridModel& m) { m.set_background_colour(150, 6, 150, 6, bgr(0, 200, 0)); }, 151, 7,
       "c4_3", nullptr},
      {"a title alone keeps no column", [](GridModel& m) { m.set_cell_text(0, 5, "T5"); }, 5, 4,
       "c4_3", "T5"},
      {"a row number alone keeps no row", [](GridModel& m) { m.set_cell_text(90, 0, "R90"); }, 5, 4,
       "c4_3", "R90"},
      {"a merge keeps its whole range",
       [](GridModel& m) {
         m.set_cell_text(2, 2, "M");
         m.merge_cells(2, 2, 120, 7);
       },
       121, 8, "M", nullptr},
      {"without cells below them the titles print",
       [](GridModel& m) {
         // With these texts gone only titles are left, and then a title does keep its column: T6
         // in column 6 gives 7 columns and a single row.
         m.clear_range(1, 0, 4, 3);
         m.set_cell_text(0, 6, "T6");
       },
       1, 7, "T6", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wide empty columns and many empty rows, each enough for pages of their own.
    GridModel model;
    test::fill_titled(model, 5, 4);
    model.set_columns(8);
    for (int column = 4; column < 8; ++column) model.set_column_width(column, 300);
    model.set_rows(200);
    c.change(model);
    // The copy is cut by hand to the size that should be printed. Its page count is the expected
    // one, so no number that depends on page margins is written into the cases.
    GridModel cut(model);
    cut.set_rows(c.rows);
    cut.set_columns(c.columns);

    const QString file = path(("trailing" + std::to_string(n++) + ".pdf").c_str());
    QPrinter printer;
    set_up_pdf(printer, file);
    const int expected = grid_page_count(cut, printer);
    EXPECT_EQ(grid_page_count(model, printer), expected);
    print_grid(model, &printer);
    const std::vector<QStringList> pages = pdf_pages(file);
    ASSERT_EQ(static_cast<int>(pages.size()), expected);
    // The word may be on any one of the pages, while a left out word must be on none of them.
    bool printed = false;
    for (const QStringList& words : pages) {
      EXPECT_TRUE(words.contains("NO"));
      printed = printed || words.contains(c.printed);
      if (c.left_out) {
        EXPECT_FALSE(words.contains(c.left_out));
      }
    }
    EXPECT_TRUE(printed);
  }
}

TEST_F(GridPrintTest, NoUsablePrinterPrintsNothing) {
  GridModel model;
  test::fill_titled(model, 5, 4);
  print_grid(model, nullptr);

  QPrinter unnamed;  // a PDF printer without a file to write: what a machine without printers gives
  unnamed.setOutputFormat(QPrinter::PdfFormat);
  print_grid(model, &unnamed);

  QPrinter unwritable;
  // The folder in this path does not exist, and printing must not create it.
  set_up_pdf(unwritable, path("missing/folder/out.pdf"));
  print_grid(model, &unwritable);

  // An empty folder shows that no call left a file or a folder in it.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(GridPrintTest, PreviewShowsThePages) {
  GridModel model;
  test::fill_titled(model, 130, 22);
  std::unique_ptr<QPrintPreviewDialog> preview = make_print_preview(model, nullptr);
  ASSERT_TRUE(preview);
  preview->show();
  // Lets the dialog handle its pending show and layout events before the preview widget is used.
  QApplication::processEvents();
  auto* widget = preview->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  // Has the pages drawn again now, so that the count below belongs to a finished preview.
  widget->updatePreview();
  // Counts with the dialog's own printer, since its paper and margins decide the page breaks.
  EXPECT_EQ(widget->pageCount(), grid_page_count(model, *preview->printer()));
  EXPECT_GT(widget->pageCount(), 1);
  preview->close();
}

}  // namespace
}  // namespace vn
