/*
 * Checks that a grid saved to a file loads again unchanged, that a save replaces the old file
 * whole or not at all, and that damaged files are refused without touching the grid. rich_grid
 * supplies a small grid using many features, both for the round trip and as the good file that the
 * damage cases start from. Those cases patch bytes at offsets worked out from rich_grid's
 * contents, so a change to the grid or to the file layout has to be carried into them. Other tests
 * cover the largest grid, the folder sync and a save killed midway.
 */
#include "platform/gridctl/grid_file.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/temporary_files.h"
#include "support/crash_rounds.h"
#include "support/folder_sync_probe.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

using test_support::TempFolder;

// Adds both kinds of notice into one count, so a count of 1 means a single notice of either kind.
struct StructureCounter : GridObserver {
  int count = 0;
  void structure_changed() override { ++count; }
  void cells_changed(const CellRange&) override { ++count; }
};

// The bad-file test counts on 5 columns, one explicit row height and two merges in this order.
// Adding or removing any of these shifts its offsets.
GridModel rich_grid() {
  GridModel g(6, 5);
  g.set_cell_text(0, 1, "姓名");
  g.set_cell_text(0, 2, "请假时间");
  g.set_cell_text(1, 0, "1");
  g.set_cell_text(1, 1, "张三");
  g.set_cell_text(2, 2, std::string(300, 'x'));  // beyond the short-string buffer
  g.set_cell_text(5, 4, "最后一格");
  g.set_font_size(1, 1, 2, 2, 16);
  // Overlaps the size range above on purpose: cells 1,1 and 1,2 get both size and style, the rest
  // of each range only one of them.
  g.set_font_style(1, 1, 1, 4, kGridStyleBold | kGridStyleUnderline);
  g.set_text_colour(3, 0, 3, 4, 0x0000FF);
  g.set_background_colour(4, 4, 5, 4, 0x00FFFF);
  g.merge_cells(2, 3, 3, 4);
  g.merge_cells(4, 1, 5, 2);
  g.set_column_width(2, 150);
  g.set_column_width(4, 0);
  g.set_row_height(3, 44);
  g.set_default_row_height(25);
  g.set_fixed_rows(0);
  g.set_text_colour(0x112233);
  g.set_background_colour(0x445566);
  g.set_title_background_colour(0x778899);
  g.set_line_colour(0xAABBCC);
  g.set_line_width(3);
  g.set_default_font_size(11);
  return g;
}

TEST(GridFile, RoundTripKeepsEverything) {
  TempFolder dir;
  const GridModel saved = rich_grid();
  const std::string path = dir.file("表格.kqb");
  ASSERT_TRUE(save_grid_file(saved, path));

  // Starts at another size, so the rows and columns checked below must come from the file.
  GridModel loaded(1, 1);
  StructureCounter view;
  loaded.add_observer(&view);
  ASSERT_TRUE(load_grid_file(loaded, path));
  EXPECT_EQ(view.count, 1) << "the view repaints once after a load";
  // Equal bytes alone would not show a setting that saving leaves out on both sides, so the
  // getters below check the values one by one.
  EXPECT_TRUE(grid_file_bytes(loaded) == grid_file_bytes(saved));
  ASSERT_EQ(loaded.rows(), 6);
  ASSERT_EQ(loaded.columns(), 5);
  EXPECT_EQ(loaded.cell_text(0, 2), "请假时间");
  EXPECT_EQ(loaded.cell_text(2, 2), std::string(300, 'x'));
  EXPECT_EQ(loaded.cell_text(5, 4), "最后一格");
  EXPECT_EQ(loaded.cell_font_size(2, 2), 16);
  // Cell 3,3 lies outside the range given size 16 and falls back to the default size, which must
  // have been loaded too.
  EXPECT_EQ(loaded.cell_font_size(3, 3), 11);
  EXPECT_EQ(loaded.cell_font_style(1, 4), kGridStyleBold | kGridStyleUnderline);
  EXPECT_EQ(loaded.cell_text_colour(3, 2), 0x0000FF);
  EXPECT_EQ(loaded.cell_text_colour(2, 2), 0x112233);
  EXPECT_EQ(loaded.cell_background_colour(5, 4), 0x00FFFF);
  EXPECT_EQ(loaded.cell_background_colour(0, 1), 0x445566);  // row 0 not fixed
  EXPECT_EQ(loaded.cell_background_colour(1, 0), 0x778899);
  EXPECT_EQ(loaded.merged_range(3, 3), (CellRange{2, 3, 3, 4}));
  EXPECT_EQ(loaded.merged_range(5, 1), (CellRange{4, 1, 5, 2}));
  EXPECT_EQ(loaded.column_width(2), 150);
  EXPECT_EQ(loaded.column_width(4), 0);
  EXPECT_EQ(loaded.row_height(3), 44);
  EXPECT_EQ(loaded.row_height(2), 25);
  EXPECT_EQ(loaded.fixed_rows(), 0);
  EXPECT_EQ(loaded.fixed_columns(), 1);
  EXPECT_EQ(loaded.line_colour(), 0xAABBCC);
  EXPECT_EQ(loaded.line_width(), 3);

  // The loaded grid goes on working: its format table is whole.
  ASSERT_TRUE(loaded.set_font_size(1, 1, 1, 1, 16));
  // The size change must keep the style that was loaded with the cell.
  EXPECT_EQ(loaded.cell_font_style(1, 1), kGridStyleBold | kGridStyleUnderline);
}

TEST(GridFile, SaveReplacesAtomicallyAndReportsFailure) {
  TempFolder dir;
  const std::string path = dir.file("a.kqb");
  ASSERT_TRUE(save_grid_file(rich_grid(), path));
  // The second save goes over an existing file, so the 2 rows read below show that the old grid
  // was replaced.
  ASSERT_TRUE(save_grid_file(GridModel(2, 2), path));
  GridModel loaded;
  ASSERT_TRUE(load_grid_file(loaded, path));
  EXPECT_EQ(loaded.rows(), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1)
      << "no temporary file is left behind";

  EXPECT_FALSE(save_grid_file(rich_grid(), dir.file("missing/a.kqb")));
  EXPECT_FALSE(load_grid_file(loaded, dir.file("none.kqb")));
  EXPECT_FALSE(load_grid_file(loaded, dir.path()));  // a folder
}

// The grid at its own size limit, every cell holding a text: what it saves opens again whole.
TEST(GridFile, TheLargestGridTheGridTakesSavesAndOpensAgain) {
  const int columns = static_cast<int>(kGridMaxCells / kGridMaxRows);
  GridModel saved(kGridMaxRows, columns);
  ASSERT_EQ(saved.rows(), kGridMaxRows);
  ASSERT_EQ(saved.columns(), columns);
  // One column more has to be refused, which shows that this grid really sits at the limit.
  ASSERT_FALSE(saved.set_columns(columns + 1)) << "not the largest grid";
  // Neighbouring cells differ, so a shifted cell shows up: row 2, column 3 holds 17, and the cell
  // to its right 18.
  const auto text = [](int r, int c) { return std::to_string((r * 7 + c) % 1000); };
  for (int r = 0; r < saved.rows(); ++r)
    for (int c = 0; c < columns; ++c) saved.set_cell_text(r, c, text(r, c));
  saved.set_cell_text(kGridMaxRows - 1, columns - 1, "最后一格");
  saved.merge_cells(kGridMaxRows - 2, 0, kGridMaxRows - 1, 1);
  saved.set_font_style(kGridMaxRows - 1, 2, kGridMaxRows - 1, 2, kGridStyleBold);

  TempFolder dir;
  const std::string path = dir.file("最大.kqb");
  ASSERT_TRUE(save_grid_file(saved, path));
  GridModel loaded(1, 1);
  ASSERT_TRUE(load_grid_file(loaded, path));
  ASSERT_EQ(loaded.rows(), kGridMaxRows);
  ASSERT_EQ(loaded.columns(), columns);
  // A sample of rows stands for the whole grid. The last two rows are left out because the merge
  // and the replaced text are there.
  for (int r : {0, 1, 300'000, kGridMaxRows - 3})
    for (int c = 0; c < columns; ++c) EXPECT_EQ(loaded.cell_text(r, c), text(r, c));
  EXPECT_EQ(loaded.cell_text(kGridMaxRows - 1, columns - 1), "最后一格");
  EXPECT_EQ(loaded.merged_range(kGridMaxRows - 1, 1),
            (CellRange{kGridMaxRows - 2, 0, kGridMaxRows - 1, 1}));
  EXPECT_EQ(loaded.cell_font_style(kGridMaxRows - 1, 2), kGridStyleBold);
}

// A save that reported success survives a power cut: the folder entry of the renamed file is
// synced as well.
TEST(GridFile, ASavedFilesFolderIsSyncedAfterTheRename) {
  TempFolder dir;
  // Forgets earlier syncs, so that only those of the save below count.
  test_support::clear_folder_syncs();
  ASSERT_TRUE(save_grid_file(rich_grid(), dir.file("a.kqb")));
  // A rename changes the folder, not the file, so syncing the file's own data does not make the
  // new name durable.
  EXPECT_TRUE(test_support::folder_synced_holding(dir.path(), "a.kqb"));
}

// A save killed at any moment leaves the old file or the new one, and its temporary file is
// one that the start-up sweep (or the next save beside it) removes.
TEST(GridFile, ASaveKilledAtAnyMomentLeavesNothingTheSweepMisses) {
  TempFolder dir;
  const std::string path = dir.file("表格.kqb");
  // Save n holds n in its last cell, after a body large enough to be caught in the middle.
  const auto grid_of = [](long n) {
    GridModel g(20'000, 15);
    for (int r = 0; r < g.rows(); ++r) g.set_cell_text(r, 1, "员工" + std::to_string(r));
    // The last cell shows which save the file came from.
    g.set_cell_text(g.rows() - 1, 14, std::to_string(n));
    return g;
  };
  const auto saved_number = [&] {
    GridModel g;
    // -1 matches no save, since their numbers start at 0, so a file that does not load fails the
    // check below.
    if (!load_grid_file(g, path)) return -1L;
    return std::stol(std::string(g.cell_text(g.rows() - 1, 14)));
  };
  ASSERT_TRUE(save_grid_file(grid_of(0), path));
  long expected = 0;
  test_support::run_crash_rounds(
      {"grid file", 30, 20000},
      [&](test_support::CrashReporter& reporter) {
        // Runs until the process is killed. begin comes before the save and done after it, so a
        // kill between the two leaves either number acceptable.
        for (long n = 1;; ++n) {
          const GridModel g = grid_of(n);
          reporter.begin(n);
          // _exit ends the child here; it must not go on into the rest of the test.
          if (!save_grid_file(g, path)) _exit(2);
          reporter.done(n);
        }
      },
      [&](const test_support::CrashRound& round) {
        // If no save finished in this round, the file saved before it, number 0, is still the one
        // expected.
        if (round.last_done() > 0) expected = round.last_done();
        const long found = saved_number();
        // With save 7 done and save 8 begun, 7 and 8 are both right. A 6 would mean that a save
        // reported as done was lost.
        ASSERT_TRUE(found == expected || (round.begun && found == *round.begun)) << found;
        expected = found;
        // The sweep runs and is checked before the next save, which could remove a leftover itself
        // and so hide one that the sweep missed.
        remove_stale_temporaries(dir.path());
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"表格.kqb"});
        // The next round's numbers start again at 1.
        ASSERT_TRUE(save_grid_file(grid_of(0), path));
        expected = 0;
      });
}

// Header: 8 magic, u16 version, u16 flags, u32 length, u32 CRC; the payload follows.
constexpr std::size_t kHeader = 20;

// Writes the low byte first, over the four bytes already there: 0x01000000 is stored as 00 00 00
// 01.
void put_u32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Makes length and checksum fit the damaged payload, so that a case gets past them to the check it
// is meant for. It needs at least the 20 header bytes, or the subtraction would wrap round. The
// checksum covers only the payload, so a changed version or flag stays as it is.
void reseal(std::string& b) {
  put_u32(b, 12, static_cast<std::uint32_t>(b.size() - kHeader));
  const auto* p = reinterpret_cast<const Bytef*>(b.data() + kHeader);
  put_u32(b, 16, static_cast<std::uint32_t>(crc32(crc32(0, Z_NULL, 0), p, b.size() - kHeader)));
}

// Offsets in the payload of a grid of `columns` columns.
std::size_t widths_at() { return kHeader + 38; }
// Both offsets count from the start of the file, header included: the widths begin at 20 + 38 =
// 58, and for 5 columns the heights at 58 + 20 = 78.
std::size_t heights_at(int columns) { return widths_at() + 4 * columns; }

// Distinct non-default formats in use: the size of the file's format table.
std::size_t used_formats(const GridModel& g) {
  std::vector<CellFormat> seen;
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.columns(); ++c) {
      const CellFormat f = g.cell_format(r, c);
      // The default format is left out because the file's table does not list it.
      if (!(f == CellFormat{}) && std::find(seen.begin(), seen.end(), f) == seen.end())
        seen.push_back(f);
    }
  return seen.size();
}

struct BadFile {
  const char* name;
  // A std::function rather than a plain function pointer, because some of the cases capture
  // offsets.
  std::function<void(std::string&)> damage;
};

TEST(GridFile, BadFilesAreRefusedAndLeaveTheGridUnchanged) {
  const std::string good = grid_file_bytes(rich_grid());
  const int cols = 5;
  // Byte offset of the row-height count and of the format count that follows one height.
  const std::size_t heights = heights_at(cols);
  // Skips the height count of 4 bytes and the single height entry of 8, row and height: 78 + 12 =
  // 90.
  const std::size_t formats = heights + 4 + 8;
  const std::size_t nformats = used_formats(rich_grid());
  // Cases without reseal are to fail on the header, the length or the checksum, those with it
  // mostly on a field inside the payload. A case that damages the length or checksum itself cannot
  // reseal, as that would write the right value back.
  const BadFile cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"header only", [](std::string& b) { b.resize(kHeader); }},
      {"truncated in the header", [](std::string& b) { b.resize(11); }},
      {"truncated in the settings", [](std::string& b) { b.resize(kHeader + 10); }},
      {"truncated in the cells", [](std::string& b) { b.resize(b.size() - 5); }},
      {"truncated by one byte", [](std::string& b) { b.pop_back(); }},
      {"truncated and resealed", [](std::string& b) { b.resize(b.size() - 3), reseal(b); }},
      {"trailing bytes", [](std::string& b) { b += "junk"; }},
      {"trailing bytes resealed", [](std::string& b) { b += "junk", reseal(b); }},
      {"flipped payload byte", [](std::string& b) { b[kHeader + 40] ^= 0x10; }},
      {"flipped last byte", [](std::string& b) { b.back() ^= 1; }},
      {"flipped checksum", [](std::string& b) { b[17] ^= 0x80; }},
      {"wrong magic", [](std::string& b) { b[0] = 'X'; }},
      {"foreign file", [](std::string& b) { b = "PK\x03\x04 this is a zip archive, not a grid"; }},
      {"future version", [](std::string& b) { b[8] = 2, reseal(b); }},
      {"unknown flags", [](std::string& b) { b[10] = 1, reseal(b); }},
      {"huge length field", [](std::string& b) { put_u32(b, 12, 0xFFFFFFF0u); }},
      {"huge row count", [](std::string& b) { put_u32(b, kHeader, 0x7FFFFFFF), reseal(b); }},
      {"huge column count", [](std::string& b) { put_u32(b, kHeader + 4, 1u << 20), reseal(b); }},
      {"too many cells",
       [](std::string& b) {
         // 1048576 rows of 1000 columns make 1048576000 cells, a product that still fits a signed
         // 32-bit integer.
         put_u32(b, kHeader, 1u << 20), put_u32(b, kHeader + 4, 1000), reseal(b);
       }},
      {"fixed count 2", [](std::string& b) { b[kHeader + 8] = 2, reseal(b); }},
      {"colour out of range",
       [](std::string& b) { put_u32(b, kHeader + 10, 0x01000000), reseal(b); }},
      {"negative column width",
       [](std::string& b) { put_u32(b, widths_at(), 0xFFFFFFFF), reseal(b); }},
      {"huge height count", [=](std::string& b) { put_u32(b, heights, 0xFFFFFFFF), reseal(b); }},
      {"height row outside", [=](std::string& b) { put_u32(b, heights + 4, 6), reseal(b); }},
      {"huge format count", [=](std::string& b) { put_u32(b, formats, 0x00FFFFFF), reseal(b); }},
      {"format style out of range",
       [=](std::string& b) { put_u32(b, formats + 4 + 4, 16), reseal(b); }},
      {"huge merge count",
       [=](std::string& b) {
         // Past the format count and its entries of 16 bytes each lies the merge count.
         const std::size_t merges = formats + 4 + 16 * nformats;
         put_u32(b, merges, 0x40000000), reseal(b);
       }},
      {"overlapping merges",
       [=](std::string& b) {
         // A merge is stored as top, left, bottom and right, 4 bytes each. The second one starts
         // 16 bytes after the first, and its bottom row 5 stays untouched.
         const std::size_t merges = formats + 4 + 16 * nformats;
         // the second merge becomes rows 2-5, columns 3-4, over the first
         put_u32(b, merges + 4 + 16, 2), put_u32(b, merges + 4 + 20, 3);
         put_u32(b, merges + 4 + 28, 4), reseal(b);
       }},
      {"merge outside the grid",
       [=](std::string& b) {
         const std::size_t merges = formats + 4 + 16 * nformats;
         // Sets the first merge's bottom row to 6, while the last row of this grid is 5.
         put_u32(b, merges + 4 + 8, 6), reseal(b);
       }},
      {"huge cell count",
       [=](std::string& b) {
         // The two merges take 32 bytes after their count; then comes the cell count.
         const std::size_t cells = formats + 4 + 16 * nformats + 4 + 32;
         put_u32(b, cells, 0xFFFFFFFF), reseal(b);
       }},
      {"cell index out of order",
       [=](std::string& b) {
         const std::size_t cells = formats + 4 + 16 * nformats + 4 + 32;
         // 29 is the last cell, 5 * 5 + 4, and so a valid index, but no later cell can follow it
         // in rising order.
         put_u32(b, cells + 4, 29), reseal(b);
       }},
      {"cell format beyond the table",
       [=](std::string& b) {
         const std::size_t cells = formats + 4 + 16 * nformats + 4 + 32;
         // A cell entry starts with its index in 4 bytes, and the format number follows.
         b[cells + 4 + 4] = 99, reseal(b);
       }},
      {"text length beyond the file",
       [=](std::string& b) {
         const std::size_t cells = formats + 4 + 16 * nformats + 4 + 32;
         // The text length comes after the 4-byte index and the 2-byte format number. The value is
         // positive even when read as signed, so a check for negative lengths would not catch it.
         put_u32(b, cells + 4 + 6, 0x7FFFFFFF), reseal(b);
       }},
  };

  // A resealed copy of the good file must still load, or the offsets above are wrong.
  {
    std::string resealed = good;
    reseal(resealed);
    GridModel probe;
    ASSERT_TRUE(load_grid_bytes(probe, reinterpret_cast<const std::uint8_t*>(resealed.data()),
                                resealed.size()));
  }

  TempFolder dir;
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    // Each case damages its own copy, so no damage carries over to the next.
    std::string bytes = good;
    bad.damage(bytes);
    GridModel grid(3, 3);
    grid.set_cell_text(1, 1, "原来的");
    grid.merge_cells(0, 0, 1, 1);
    grid.set_cursor(2, 2);
    const std::string before = grid_file_bytes(grid);
    StructureCounter view;
    // Added after the grid is filled, so that the count covers only the two loads below.
    grid.add_observer(&view);
    EXPECT_FALSE(
        load_grid_bytes(grid, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const std::string path = dir.file("bad.kqb");
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before it is loaded.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(load_grid_file(grid, path));
    // One comparison after both refusals covers the load from memory and the load from the file.
    EXPECT_TRUE(grid_file_bytes(grid) == before);
    EXPECT_EQ(grid.cursor_row(), 2);
    EXPECT_EQ(view.count, 0);
  }
}

}  // namespace
}  // namespace vn
