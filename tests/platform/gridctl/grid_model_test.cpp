/*
 * Checks a grid model through its public calls: range edits, formats, merges, row and column
 * changes, text storage, cursor, memory use, observer events and positions. Tests that must prove
 * that nothing changed compare the grid's file bytes before and after a refused call, which also
 * catches changes that no getter was asked about. Tables of cases drive the range and insert
 * tests, so a new rule is added there once and checked by the loops. The long text test keeps a
 * plain table of strings in step with the model and makes each edit in both before comparing them.
 */
#include "platform/gridctl/grid_model.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gridctl/grid_file.h"

namespace vn {
namespace {

// A 5 x 4 grid whose every cell holds "r,c", with a few formats and one merge, so that any
// unwanted change shows in its file bytes.
GridModel sample_grid() {
  GridModel g(5, 4);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) g.set_cell_text(r, c, std::to_string(r) + "," + std::to_string(c));
  // Later tests count on these positions: after row 1 is deleted, cell (1,1) is the former (2,1)
  // and must still be bold and italic.
  g.set_font_style(1, 1, 2, 2, kGridStyleBold | kGridStyleItalic);
  g.set_background_colour(3, 0, 3, 3, 0x00FF00);
  // The merge fills the bottom right corner, so lowering the row or the column count cuts into it.
  g.merge_cells(3, 2, 4, 3);
  return g;
}

// Only what goes into the file bytes takes part in a comparison. Callers compare with == inside
// EXPECT_TRUE, so a failure does not print the whole byte strings.
std::string snapshot(const GridModel& g) { return grid_file_bytes(g); }

// Empties the texts but keeps the number of strings, so the row still has the grid's width;
// clearing the vector itself would lose the columns.
void row_clear(std::vector<std::string>& row) {
  for (std::string& text : row) text.clear();
}

// Corners in the argument order of the range calls, with both ends included. Nothing is checked
// here, so that the case table can hold reversed and negative corners.
struct Range {
  int r1, c1, r2, c2;
};

struct RangeCase {
  const char* name;
  Range in;
  bool accepted;
  Range clipped;  // what the operation covers when accepted
};

// Written for a 5 x 4 grid, whose last cell is (4,3): {2, 1, 99, 99} is cut back to {2, 1, 4, 3}.
// Only an end beyond the edge is cut back; a start outside the grid, a negative end or reversed
// corners refuse the whole call. Refused cases leave the last range at zeros, which does not mean
// that cell (0,0) is covered.
const RangeCase kRangeCases[] = {
    {"inside", {1, 1, 2, 2}, true, {1, 1, 2, 2}},
    {"single cell", {0, 0, 0, 0}, true, {0, 0, 0, 0}},
    {"ends cut back", {2, 1, 99, 99}, true, {2, 1, 4, 3}},
    {"whole grid", {0, 0, 4, 3}, true, {0, 0, 4, 3}},
    {"reversed rows", {3, 0, 1, 2}, false, {}},
    {"reversed columns", {0, 3, 1, 1}, false, {}},
    {"negative start", {-1, 0, 2, 2}, false, {}},
    {"negative column", {0, -2, 2, 2}, false, {}},
    {"negative end", {0, 0, -1, 2}, false, {}},
    {"starts below the grid", {5, 0, 9, 3}, false, {}},
    {"starts right of the grid", {0, 4, 2, 9}, false, {}},
};

using RangeOp = std::function<bool(GridModel&, const Range&)>;

// Pairs an operation with a probe for its effect, so one loop can run each operation against each
// range case. The probe must be false for untouched cells of the sample grid, or cells outside the
// range would look changed.
struct NamedOp {
  const char* name;
  RangeOp op;
  // True when the cell (r, c) shows the operation's effect.
  std::function<bool(const GridModel&, int, int)> applied;
};

const NamedOp kRangeOps[] = {
    {"clear_range",
     [](GridModel& g, const Range& r) { return g.clear_range(r.r1, r.c1, r.r2, r.c2); },
     [](const GridModel& g, int r, int c) { return g.cell_text(r, c).empty(); }},
    {"set_font_size",
     [](GridModel& g, const Range& r) { return g.set_font_size(r.r1, r.c1, r.r2, r.c2, 16); },
     [](const GridModel& g, int r, int c) { return g.cell_font_size(r, c) == 16; }},
    {"set_font_style",
     [](GridModel& g, const Range& r) {
       return g.set_font_style(r.r1, r.c1, r.r2, r.c2, kGridStyleStrikeOut);
     },
     [](const GridModel& g, int r, int c) {
       // Tests for equality, so the new style has to replace the bold and italic already set at
       // (1,1) to (2,2), not be added to them.
       return g.cell_font_style(r, c) == kGridStyleStrikeOut;
     }},
    {"set_text_colour",
     [](GridModel& g, const Range& r) {
       return g.set_text_colour(r.r1, r.c1, r.r2, r.c2, 0x123456);
     },
     [](const GridModel& g, int r, int c) { return g.cell_text_colour(r, c) == 0x123456; }},
    {"set_background_colour",
     [](GridModel& g, const Range& r) {
       return g.set_background_colour(r.r1, r.c1, r.r2, r.c2, 0x654321);
     },
     [](const GridModel& g, int r, int c) { return g.cell_background_colour(r, c) == 0x654321; }},
};

TEST(GridModelRanges, EveryRangeOperationCutsBackOrRefusesWithoutChange) {
  for (const NamedOp& op : kRangeOps) {
    for (const RangeCase& rc : kRangeCases) {
      SCOPED_TRACE(std::string(op.name) + " / " + rc.name);
      // A fresh grid for each pair, since an accepted operation would leave its effect behind for
      // the next case.
      GridModel g = sample_grid();
      const std::string before = snapshot(g);
      ASSERT_EQ(op.op(g, rc.in), rc.accepted);
      if (!rc.accepted) {
        EXPECT_TRUE(snapshot(g) == before);
        continue;
      }
      // The loops below probe the whole grid, not just the covered part: the effect must show
      // inside the range and be absent outside it.
      const CellRange covered{rc.clipped.r1, rc.clipped.c1, rc.clipped.r2, rc.clipped.c2};
      for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c)
          EXPECT_EQ(op.applied(g, r, c), covered.contains(r, c)) << "cell " << r << "," << c;
    }
  }
}

// Merging cuts back and refuses as the other range calls do, with one rule more: a range that
// comes down to one cell, such as {0, 0, 0, 0}, is refused.
TEST(GridModelRanges, MergeFollowsTheSameRules) {
  for (const RangeCase& rc : kRangeCases) {
    SCOPED_TRACE(rc.name);
    GridModel g(5, 4);
    const std::string before = snapshot(g);
    // A refused case has zeros here and so counts as one cell too, which does no harm because its
    // accepted flag is already false.
    const bool one_cell = rc.clipped.r1 == rc.clipped.r2 && rc.clipped.c1 == rc.clipped.c2;
    const bool expected = rc.accepted && !one_cell;
    ASSERT_EQ(g.merge_cells(rc.in.r1, rc.in.c1, rc.in.r2, rc.in.c2), expected);
    if (!expected) {
      EXPECT_TRUE(snapshot(g) == before);
      continue;
    }
    ASSERT_EQ(g.merges().size(), 1u);
    EXPECT_EQ(g.merges()[0],
              (CellRange{rc.clipped.r1, rc.clipped.c1, rc.clipped.r2, rc.clipped.c2}));
  }
}

TEST(GridModelFormats, QueriesOutsideTheGridGiveMinusOne) {
  const GridModel g = sample_grid();
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {5, 0}, {0, 4}, {100, 100}};
  for (auto [r, c] : outside) {
    SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
    EXPECT_EQ(g.cell_font_size(r, c), -1);
    EXPECT_EQ(g.cell_font_style(r, c), -1);
    EXPECT_EQ(g.cell_text_colour(r, c), -1);
    EXPECT_EQ(g.cell_background_colour(r, c), -1);
    // Only the column matters to this call, so a pair that is outside by its row alone, such as
    // (-1, 0), asks for column 99 in place of the valid column 0.
    EXPECT_EQ(g.column_width(c < 0 || c >= 4 ? c : 99), -1);
    EXPECT_EQ(g.cell_text(r, c), "");
  }
}

// A cell without a colour of its own takes the title colour if it lies in a fixed row or column,
// and the grid's colour otherwise. A new grid has row 0 and column 0 fixed, as the checks at (0,1)
// and (1,0) show.
TEST(GridModelFormats, UnsetValuesFollowTheGridAndTitleColours) {
  GridModel g(3, 3);
  EXPECT_EQ(g.cell_text_colour(1, 1), kGridDefaultTextColour);
  EXPECT_EQ(g.cell_background_colour(1, 1), kGridDefaultBackgroundColour);
  EXPECT_EQ(g.cell_background_colour(0, 1), kGridDefaultTitleColour);
  EXPECT_EQ(g.cell_background_colour(1, 0), kGridDefaultTitleColour);
  EXPECT_EQ(g.cell_font_size(1, 1), kGridDefaultFontSize);
  EXPECT_EQ(g.cell_font_style(1, 1), 0);

  // The overloads without a range set the colour for the whole grid. No cell gets a format from
  // them, so the change shows in each cell that has no colour of its own.
  g.set_text_colour(0x0000FF);
  g.set_background_colour(0x00FFFF);
  g.set_fixed_rows(0);
  EXPECT_EQ(g.cell_text_colour(1, 1), 0x0000FF);
  EXPECT_EQ(g.cell_background_colour(0, 1), 0x00FFFF) << "row 0 is an ordinary row now";
  // Column 0 is still fixed, so this cell keeps the title colour in spite of the new grid
  // background.
  EXPECT_EQ(g.cell_background_colour(1, 0), kGridDefaultTitleColour);

  // A cell's own colour wins over both, and a negative colour unsets it again.
  g.set_background_colour(1, 0, 1, 0, 0x112233);
  EXPECT_EQ(g.cell_background_colour(1, 0), 0x112233);
  g.set_background_colour(1, 0, 1, 0, -1);
  EXPECT_EQ(g.cell_background_colour(1, 0), kGridDefaultTitleColour);
}

TEST(GridModelFormats, ValuesAreStoredAndReportedBack) {
  GridModel g(2, 2);
  struct Case {
    // A negative size reads back as its absolute value, -12 as 12, and the style loses the bit
    // worth 16, so 16 + 2 reads back as 2. Keep the case with size 72 last: the checks after the
    // loop read what it leaves in the cell.
    int size_in, size_out, style_in, style_out;
  } cases[] = {{16, 16, 5, 5}, {-12, 12, 15, 15}, {0, 0, 16 + 2, 2}, {72, 72, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(g.set_font_size(1, 1, 1, 1, c.size_in));
    ASSERT_TRUE(g.set_font_style(1, 1, 1, 1, c.style_in));
    EXPECT_EQ(g.cell_font_size(1, 1), c.size_out);
    EXPECT_EQ(g.cell_font_style(1, 1), c.style_out);
  }
  // Each attribute is set on its own: the colour change keeps the size and style.
  g.set_text_colour(1, 1, 1, 1, 0x0A0B0C);
  EXPECT_EQ(g.cell_font_size(1, 1), 72);
  EXPECT_EQ(g.cell_text_colour(1, 1), 0x0A0B0C);
  EXPECT_EQ(g.cell_font_size(0, 0), kGridDefaultFontSize);
}

TEST(GridModelFormats, ManyDistinctFormatsReuseUnusedTableEntries) {
  // More distinct formats over time than a 16-bit index holds, but few at once.
  GridModel g(2, 2);
  // Each pass takes the previous format away from the only cell that used it, so its table entry
  // can serve again. Without that reuse, 70000 colours would need more entries than the 65536
  // values of a 16-bit index.
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(g.set_text_colour(1, 1, 1, 1, i)) << i;
  EXPECT_EQ(g.cell_text_colour(1, 1), 69999);
  // A count of 70000 or more would mean that an entry was kept for each colour.
  EXPECT_LT(g.format_count(), 70000u);
}

// Serves rows and columns alike: how many are fixed, the position asked for, and the index the
// insert must return, where the new row or column is then found.
struct InsertCase {
  const char* name;
  int fixed;
  // A position that names no existing non-fixed row appends: 0 gives index 4 when row 0 is fixed,
  // but 0 when no row is.
  int before;
  int expected;
};

// A 4-row (4-column) grid: non-fixed rows are fixed .. 3.
const InsertCase kInsertCases[] = {
    {"no position appends", 1, -1, 4},    {"before row 1", 1, 1, 1},
    {"before the last", 1, 3, 3},         {"at the count appends", 1, 4, 4},
    {"beyond appends", 1, 50, 4},         {"fixed row appends", 1, 0, 4},
    {"row 0 without fixed row", 0, 0, 0}, {"negative appends", 0, -7, 4},
};

TEST(GridModelStructure, InsertRowPlacesTheHeadingAndShiftsRowsBelow) {
  for (const InsertCase& ic : kInsertCases) {
    SCOPED_TRACE(ic.name);
    GridModel g(4, 3);
    g.set_fixed_rows(ic.fixed);
    // The marks go in column 1 because column 0 of the new row takes the heading.
    for (int r = 0; r < 4; ++r) g.set_cell_text(r, 1, "row" + std::to_string(r));
    g.set_row_height(2, 33);
    ASSERT_EQ(g.insert_row("新行", ic.before), ic.expected);
    ASSERT_EQ(g.rows(), 5);
    EXPECT_EQ(g.cell_text(ic.expected, 0), "新行");
    EXPECT_EQ(g.cell_text(ic.expected, 1), "");
    EXPECT_EQ(g.row_height(ic.expected), kGridDefaultRowHeight);
    for (int r = 0; r < 4; ++r) {
      // Rows from the insert position on move down by one. With an insert at 1, old row 2 is found
      // at row 3 and must have brought its height of 33 along.
      const int now = r < ic.expected ? r : r + 1;
      EXPECT_EQ(g.cell_text(now, 1), "row" + std::to_string(r));
      EXPECT_EQ(g.row_height(now), r == 2 ? 33 : kGridDefaultRowHeight);
    }
  }
}

TEST(GridModelStructure, InsertColumnPlacesTheTitleAndShiftsColumnsRight) {
  for (const InsertCase& ic : kInsertCases) {
    SCOPED_TRACE(ic.name);
    GridModel g(3, 4);
    g.set_fixed_columns(ic.fixed);
    // The same cases turned sideways: the title lands in row 0 of the new column, so the marks are
    // kept in row 1.
    for (int c = 0; c < 4; ++c) g.set_cell_text(1, c, "col" + std::to_string(c));
    g.set_column_width(2, 150);
    ASSERT_EQ(g.insert_column("标题", ic.before), ic.expected);
    ASSERT_EQ(g.columns(), 5);
    EXPECT_EQ(g.cell_text(0, ic.expected), "标题");
    EXPECT_EQ(g.cell_text(1, ic.expected), "");
    EXPECT_EQ(g.column_width(ic.expected), kGridDefaultColumnWidth);
    for (int c = 0; c < 4; ++c) {
      // Old column 2 keeps its width of 150 wherever it ends up: an insert at 1 moves it to column
      // 3, an insert at 3 leaves it at column 2.
      const int now = c < ic.expected ? c : c + 1;
      EXPECT_EQ(g.cell_text(1, now), "col" + std::to_string(c));
      EXPECT_EQ(g.column_width(now), c == 2 ? 150 : kGridDefaultColumnWidth);
    }
  }
}

TEST(GridModelStructure, InsertKeepsMergesAndFormatsOnTheirCells) {
  GridModel g(6, 6);
  g.merge_cells(2, 2, 3, 3);
  g.set_font_style(4, 4, 4, 4, kGridStyleBold);
  g.insert_row("", 3);     // inside the merge: it grows
  g.insert_column("", 1);  // left of it: it moves
  ASSERT_EQ(g.merges().size(), 1u);
  // The row inserted at 3 stretches rows 2 to 3 into 2 to 4, and the column inserted at 1 moves
  // columns 2 to 3 to 3 to 4. The bold cell (4,4) is passed by both and ends up at (5,5).
  EXPECT_EQ(g.merges()[0], (CellRange{2, 3, 4, 4}));
  EXPECT_EQ(g.cell_font_style(5, 5), kGridStyleBold);
}

TEST(GridModelStructure, DeleteRowAndColumnShiftContentMergesAndCursor) {
  GridModel g = sample_grid();  // merge (3,2)-(4,3)
  g.set_cursor(4, 1);
  // Row 5 and column 4 are the counts themselves, one past the last valid index.
  EXPECT_FALSE(g.delete_row(5));
  EXPECT_FALSE(g.delete_row(-1));
  EXPECT_FALSE(g.delete_column(4));
  ASSERT_TRUE(g.delete_row(1));
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cell_text(1, 0), "2,0");
  EXPECT_EQ(g.cell_font_style(1, 1), kGridStyleBold | kGridStyleItalic);  // was row 2
  // The deleted row 1 lay above the merge and the cursor, so the merge moves from rows 3 to 4 up
  // to rows 2 to 3, and the cursor from row 4 to row 3.
  EXPECT_EQ(g.merges()[0], (CellRange{2, 2, 3, 3}));
  EXPECT_EQ(g.cursor_row(), 3);

  ASSERT_TRUE(g.delete_column(2));  // merge narrows to one column
  EXPECT_EQ(g.cell_text(0, 2), "0,3");
  // One column wide but still two rows high, so it remains a merge.
  EXPECT_EQ(g.merges()[0], (CellRange{2, 2, 3, 2}));
  ASSERT_TRUE(g.delete_row(3));  // and to one cell: it is gone
  EXPECT_TRUE(g.merges().empty());
  EXPECT_EQ(g.cursor_row(), 2) << "the cursor on the deleted last row moves up";
}

TEST(GridModelStructure, SetCountsKeepContentAndCutMerges) {
  GridModel g = sample_grid();
  ASSERT_TRUE(g.set_columns(15));
  EXPECT_EQ(g.cell_text(2, 3), "2,3");
  EXPECT_EQ(g.column_width(14), kGridDefaultColumnWidth);
  ASSERT_TRUE(g.set_rows(4));
  // Dropping row 4 leaves only row 3 of the merge, with both of its columns.
  EXPECT_EQ(g.merges()[0], (CellRange{3, 2, 3, 3}));
  ASSERT_TRUE(g.set_columns(3));
  // Without column 3 the merge would be a single cell, so it is removed, while the text of that
  // cell stays.
  EXPECT_TRUE(g.merges().empty());
  EXPECT_EQ(g.cell_text(3, 2), "3,2");

  const std::string before = snapshot(g);
  EXPECT_FALSE(g.set_rows(-1));
  EXPECT_FALSE(g.set_rows(kGridMaxRows + 1));
  EXPECT_FALSE(g.set_columns(kGridMaxColumns + 1));
  EXPECT_TRUE(snapshot(g) == before);
  constexpr int kWideRows = 1100;
  GridModel wide(kWideRows, 3);
  // The division rounds down, so adding 1 gives the smallest column count that passes the cell
  // limit with 1100 rows. With a limit of 5000 cells, for example, it would give 4 + 1 = 5
  // columns, or 5500 cells, where 4 columns are 4400.
  EXPECT_FALSE(wide.set_columns(static_cast<int>(kGridMaxCells / kWideRows) + 1))
      << "too many cells in all";
  EXPECT_EQ(wide.columns(), 3);
}

TEST(GridModelMerges, MergeAbsorbsOverlapsAndSplitWorksFromAnyCell) {
  GridModel g(8, 8);
  ASSERT_TRUE(g.merge_cells(1, 1, 2, 2));
  ASSERT_TRUE(g.merge_cells(4, 4, 5, 6));
  ASSERT_TRUE(g.merge_cells(2, 2, 4, 4));  // touches both: one merge covering all three
  ASSERT_EQ(g.merges().size(), 1u);
  // The result is the bounding box of the three ranges, so it also takes in cells that were in
  // none of them, such as (1,6).
  EXPECT_EQ(g.merges()[0], (CellRange{1, 1, 5, 6}));
  EXPECT_EQ(g.merged_range(3, 5), (CellRange{1, 1, 5, 6}));
  // A cell in no merge reports itself as a range of one cell, while a cell outside the grid gives
  // an invalid range.
  EXPECT_EQ(g.merged_range(7, 7), (CellRange{7, 7, 7, 7}));
  EXPECT_FALSE(g.merged_range(8, 0).valid());

  EXPECT_FALSE(g.split_cell(0, 0));
  EXPECT_FALSE(g.split_cell(-1, -1));
  // This is the last cell of the merge, not its top left one.
  ASSERT_TRUE(g.split_cell(5, 6));
  EXPECT_TRUE(g.merges().empty());
  EXPECT_FALSE(g.is_merged(3, 3));
}

TEST(GridModelClearing, ClearRangeKeepsFormatsAndMerges) {
  GridModel g = sample_grid();
  // The end is cut back to (4,3), so everything but row 0 and column 0 loses its text.
  ASSERT_TRUE(g.clear_range(1, 1, 99, 99));
  EXPECT_EQ(g.cell_text(0, 1), "0,1");
  EXPECT_EQ(g.cell_text(1, 0), "1,0");
  EXPECT_EQ(g.cell_text(1, 1), "");
  EXPECT_EQ(g.cell_font_style(2, 2), kGridStyleBold | kGridStyleItalic);
  EXPECT_EQ(g.cell_background_colour(3, 1), 0x00FF00);
  EXPECT_EQ(g.merges().size(), 1u);
}

TEST(GridModelClearing, ResetClearsCellsMergesFormatsButKeepsLayout) {
  GridModel g = sample_grid();
  g.set_column_width(1, 100);
  g.set_line_colour(0x010203);
  g.set_fixed_columns(0);
  g.grid_reset();
  EXPECT_EQ(g.rows(), 5);
  EXPECT_EQ(g.columns(), 4);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(g.cell_text(r, c), "");
      EXPECT_EQ(g.cell_format(r, c), CellFormat{});
    }
  EXPECT_TRUE(g.merges().empty());
  EXPECT_EQ(g.column_width(1), 100);
  EXPECT_EQ(g.line_colour(), 0x010203);
  EXPECT_EQ(g.fixed_columns(), 0);
  // Comparing with a new grid that got the same layout settings finds leftovers in the file bytes
  // that the getters above do not read.
  EXPECT_TRUE(snapshot(g) == [] {
    GridModel fresh(5, 4);
    fresh.set_column_width(1, 100);
    fresh.set_line_colour(0x010203);
    fresh.set_fixed_columns(0);
    return snapshot(fresh);
  }());
}

TEST(GridModelCursor, CursorAndSelectionReportMinusOneWhenNone) {
  GridModel g(4, 4);
  EXPECT_EQ(g.cursor_row(), -1);
  EXPECT_EQ(g.cursor_column(), -1);
  EXPECT_EQ(g.selection(), (CellRange{-1, -1, -1, -1}));
  EXPECT_FALSE(g.set_cursor(4, 0));
  EXPECT_EQ(g.cursor_row(), -1);

  ASSERT_TRUE(g.set_cursor(2, 1));
  // Placing the cursor also makes its cell the selection.
  EXPECT_EQ(g.selection(), (CellRange{2, 1, 2, 1}));
  // Corners in reverse order are put in order here, unlike in the range operations, which refuse
  // them. The cursor stays where it was.
  ASSERT_TRUE(g.set_selection(3, 3, 1, 0));  // dragged up and left
  EXPECT_EQ(g.selection(), (CellRange{1, 0, 3, 3}));
  EXPECT_EQ(g.cursor_row(), 2);
  EXPECT_FALSE(g.set_selection(-1, 0, 2, 2));
  EXPECT_EQ(g.selection(), (CellRange{1, 0, 3, 3}));

  g.set_rows(2);  // the selection is cut back with the grid
  EXPECT_EQ(g.selection(), (CellRange{1, 0, 1, 3}));
  // The cursor stood on row 2, which is gone, so it moves to the new last row.
  EXPECT_EQ(g.cursor_row(), 1);
  g.set_rows(0);
  EXPECT_EQ(g.cursor_row(), -1);
  EXPECT_EQ(g.selection(), CellRange{});
}

TEST(GridModelCells, NumbersAndTextsWithChinese) {
  GridModel g(2, 2);
  EXPECT_TRUE(g.set_cell_number(1, 1, 3.333333333333333));
  // The number becomes text with a limited number of digits, so fewer come back than went in.
  EXPECT_EQ(g.cell_text(1, 1), "3.333333333333");
  EXPECT_TRUE(g.set_cell_text(0, 1, "正班工时"));
  EXPECT_EQ(g.cell_text(0, 1), "正班工时");
  EXPECT_FALSE(g.set_cell_text(2, 0, "x"));
  EXPECT_FALSE(g.set_cell_number(0, 2, 1));
}

// A plain table of strings beside the model: every text must read back as the table has it,
// whether it is kept in the cell or in the grid's arena, through edits that copy one cell's
// text into another and structure changes that move cells.
class TextMirror {
 public:
  TextMirror(int rows, int columns)
      : grid(rows, columns), table(rows, std::vector<std::string>(columns)) {}
  // Writes to the grid first and to the table second. The grid is given the view itself, not the
  // copy, so that it has to cope with text that lies in its own storage. That write may change
  // what the view points to, which is why the table's copy is made before it.
  void set(int r, int c, std::string_view text) {
    const std::string copy(text);  // the text may be the grid's own
    ASSERT_TRUE(grid.set_cell_text(r, c, text));
    table[r][c] = copy;
  }
  void check(const std::string& step) const {
    // The loops below index the table by the grid's rows, so the counts must agree before any cell
    // is read.
    ASSERT_EQ(grid.rows(), static_cast<int>(table.size())) << step;
    for (int r = 0; r < grid.rows(); ++r)
      for (int c = 0; c < grid.columns(); ++c)
        ASSERT_EQ(grid.cell_text(r, c), table[r][c]) << step << " at " << r << "," << c;
  }
  GridModel grid;
  std::vector<std::vector<std::string>> table;
};

// Gives a text that depends on the seed, so mixed-up cells show. Steps of 7 run through all 26
// letters before repeating: seed 0 starts "ahovc". Two seeds that differ by 26 give the same text
// for the same length.
std::string text_of_length(std::size_t length, int seed) {
  std::string text(length, 'a');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + (seed + i * 7) % 26);
  return text;
}

TEST(GridModelCells, TextsOfEveryLengthReadBackThroughEditsAndStructureChanges) {
  // Around the in-cell size, a date, one beyond a shared arena block's quarter, one beyond a block.
  const std::vector<std::size_t> lengths = {0, 1, 11, 12, 13, 16, 100, 16385, 70000};
  // Nine columns for the nine lengths: the index (r + c) % 9 puts each length once in each row,
  // one column further left in the next row.
  TextMirror m(12, 9);
  int seed = 0;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 9; ++c) m.set(r, c, text_of_length(lengths[(r + c) % 9], seed++));
  m.check("filled");

  m.set(1, 1, m.grid.cell_text(1, 1));  // its own text, in the arena
  m.set(2, 2, m.grid.cell_text(2, 2));  // its own text, in the cell
  m.set(3, 3, m.grid.cell_text(4, 5));
  m.set(4, 5, m.grid.cell_text(5, 4));
  m.check("copied between cells");

  // Overwriting long texts again and again leaves released ones behind until they are dropped;
  // a text copied from the grid at that moment must still arrive whole.
  for (int i = 0; i < 3000; ++i) {
    // The pair of remainders repeats after 36 steps, so 36 cells are rewritten about 83 times each
    // and the others keep their first texts.
    const int r = i % 12, c = i % 9;
    // One pass in five copies from the cell one row down and two columns to the right, wrapping at
    // the edges; the others write 200 to 899 letters.
    if (i % 5 == 0)
      m.set(r, c, m.grid.cell_text((r + 1) % 12, (c + 2) % 9));
    else
      m.set(r, c, text_of_length(200 + i % 700, seed++));
  }
  m.check("overwritten");

  m.grid.insert_row("新行", 3);
  m.table.insert(m.table.begin() + 3, std::vector<std::string>(9));
  m.table[3][0] = "新行";
  // The index counts rows after the insert, so this removes the former row 6. The table must make
  // its edits in the same order, or it would lose a different row.
  m.grid.delete_row(7);
  m.table.erase(m.table.begin() + 7);
  m.check("rows inserted and deleted");
  m.grid.insert_column(text_of_length(40, 1), 2);
  m.grid.delete_column(5);
  for (auto& row : m.table) {
    row.insert(row.begin() + 2, std::string());
    // Column 5 after the insert at 2 is the former column 4.
    row.erase(row.begin() + 5);
  }
  m.table[0][2] = text_of_length(40, 1);
  m.check("columns inserted and deleted");
  // Cut from 12 rows to 6 and grown to 8, the grid must show rows 6 and 7 empty, not with their
  // former texts.
  ASSERT_TRUE(m.grid.set_rows(6));
  ASSERT_TRUE(m.grid.set_columns(5));
  ASSERT_TRUE(m.grid.set_rows(8));
  // The table goes straight from 12 rows to 8, so its rows 6 and 7 keep their old texts and are
  // emptied by hand below. The rows that stay keep nine strings until the next line cuts them to
  // five.
  m.table.resize(8, std::vector<std::string>(5));
  for (auto& row : m.table) row.resize(5);
  for (int r = 6; r < 8; ++r) row_clear(m.table[r]);
  m.check("cut back and grown");
  ASSERT_TRUE(m.grid.clear_range(1, 1, 2, 4));
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 4; ++c) m.table[r][c].clear();
  m.check("cleared");

  const GridModel copy(m.grid);
  GridModel other(2, 2);
  other.set_cell_text(1, 1, text_of_length(500, 3));
  // The long text of the small grid must be readable after changing places, and the second swap
  // must bring back the first contents whole.
  m.grid.swap_contents(other);
  EXPECT_EQ(m.grid.cell_text(1, 1), text_of_length(500, 3));
  m.grid.swap_contents(other);
  m.check("swapped back");
  // The copy has to be compared before the table is emptied for the reset. It must still hold its
  // texts after its source was swapped away and back.
  for (int r = 0; r < copy.rows(); ++r)
    for (int c = 0; c < copy.columns(); ++c) ASSERT_EQ(copy.cell_text(r, c), m.table[r][c]);
  m.grid.grid_reset();
  for (auto& row : m.table) row_clear(row);
  m.check("reset");
  // A long text must be storable again once the reset has dropped the old ones.
  m.set(1, 1, text_of_length(300, 9));
  m.check("written after the reset");
}

TEST(GridModelStructure, ALoweredRowLimitRefusesRowsBeyondIt) {
  GridModel g(8, 15);
  g.set_max_rows(10);
  EXPECT_FALSE(g.set_rows(11));
  EXPECT_TRUE(g.set_rows(10));
  // At the limit an insert is refused with -1, though the same call would otherwise append.
  EXPECT_EQ(g.insert_row("x"), -1);
  EXPECT_EQ(g.rows(), 10);
  // The limit can be lowered but not raised beyond kGridMaxRows; a larger value is cut back to it.
  g.set_max_rows(kGridMaxRows + 5);
  EXPECT_EQ(g.max_rows(), kGridMaxRows);
}

// Turns each callback into a short string and keeps the order, so a test can compare a whole
// sequence at once. Cell ranges are written as first row and column, then last row and column.
struct Recorder : GridObserver {
  std::vector<std::string> events;
  void cells_changed(const CellRange& r) override {
    events.push_back("cells " + std::to_string(r.first_row) + "," + std::to_string(r.first_column) +
                     "-" + std::to_string(r.last_row) + "," + std::to_string(r.last_column));
  }
  void structure_changed() override { events.push_back("structure"); }
  void appearance_changed() override { events.push_back("appearance"); }
  void selection_changed() override { events.push_back("selection"); }
};

// The heap bytes in use, small blocks and mapped ones alike.
std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A grid that showed a large sheet gives its cells' memory back when it takes fewer rows.
TEST(GridModelStructure, FewerRowsGiveTheirMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own accounts";
#endif
  // Measured before the grid exists, so that memory still held from earlier does not count against
  // it.
  const std::size_t before = heap_in_use();
  GridModel g(kGridMaxRows, 16);
  g.set_cell_text(kGridMaxRows - 1, 15, "最后");
  const std::size_t large = heap_in_use();
  // Makes sure that the grid really took more than 200 MiB (200 << 20 bytes). Otherwise the check
  // after the cut could pass without any memory having been given back.
  ASSERT_GT(large, before + (std::size_t{200} << 20));
  ASSERT_TRUE(g.set_rows(30));
  // Thirty rows may leave at most 1 MiB above the start. Storage that only shrinks in size but
  // keeps its capacity would fail here.
  EXPECT_LT(heap_in_use(), before + (std::size_t{1} << 20));
  EXPECT_EQ(g.rows(), 30);
}

TEST(GridModelObserver, ChangesReachObserversAndBatchesCoalesce) {
  GridModel g(5, 5);
  Recorder rec;
  g.add_observer(&rec);
  g.set_cell_text(1, 2, "a");
  g.set_line_width(3);
  g.insert_row();
  g.set_cursor(1, 1);
  g.set_cell_text(9, 9, "outside");  // refused: nothing to tell
  g.set_line_width(3);               // unchanged: nothing to tell
  EXPECT_EQ(rec.events, (std::vector<std::string>{"cells 1,2-1,2", "appearance", "structure",
                                                  "selection", "selection"}));

  rec.events.clear();
  g.begin_batch();
  g.set_cell_text(1, 1, "x");
  g.set_cell_text(3, 4, "y");
  g.set_background_colour(2, 0, 2, 0, 0xFF);
  g.end_batch();
  // The three changes at (1,1), (3,4) and (2,0) arrive as one event for their bounding box, rows 1
  // to 3 and columns 0 to 4.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"cells 1,0-3,4"}));

  GridModel other(1, 1);
  rec.events.clear();
  g.swap_contents(other);
  EXPECT_EQ(g.rows(), 1);
  // Five rows at the start and one inserted above.
  EXPECT_EQ(other.rows(), 6);
  // A swap is told as one event of each of these kinds, without a separate event for the cells.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"structure", "appearance", "selection"}));

  g.remove_observer(&rec);
  rec.events.clear();
  g.set_cell_text(0, 0, "z");
  EXPECT_TRUE(rec.events.empty());
}

TEST(GridModelGeometry, RowAndColumnPositions) {
  GridModel g(4, 3);
  EXPECT_EQ(g.row_top(2), 2 * kGridDefaultRowHeight);
  // A position on the border between two rows belongs to the lower one.
  EXPECT_EQ(g.row_at(2 * kGridDefaultRowHeight), 2);
  g.set_row_height(1, 50);
  g.set_column_width(0, 10);
  EXPECT_EQ(g.row_top(2), kGridDefaultRowHeight + 50);
  // The index one past the last row gives the total height: three rows of default height and one
  // of 50.
  EXPECT_EQ(g.row_top(4), 3 * kGridDefaultRowHeight + 50);
  // Row 1 starts at the default height and is 50 high, so offset 49 is its last position.
  EXPECT_EQ(g.row_at(kGridDefaultRowHeight + 49), 1);
  EXPECT_EQ(g.row_at(g.row_top(4)), -1);
  EXPECT_EQ(g.column_left(1), 10);
  EXPECT_EQ(g.column_at(10), 1);
  EXPECT_EQ(g.column_at(-1), -1);
  // The first position past the right edge: column 0 is 10 wide and the other two have the default
  // width.
  EXPECT_EQ(g.column_at(10 + 2 * kGridDefaultColumnWidth), -1);
}

}  // namespace
}  // namespace vn
