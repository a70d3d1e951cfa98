/*
 * Holds a grid's contents in s_: cells in row-major order, an arena for texts too long for a cell,
 * a table of formats that cells name by 16-bit index, and the merges, sizes, cursor and selection.
 * A change is first checked against the limits or clipped to the grid, then made in s_, then
 * announced through notify(), which calls the observers or, inside a batch, saves the change for
 * end_batch(). Cells, sizes, counts, merges and selection describe the same rows and columns, so
 * code that adds or removes a line must bring them all into step before it notifies.
 */
#include "platform/gridctl/grid_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/text/text.h"

namespace vn {

namespace {

int clamp_int(int value, int low, int high) { return std::clamp(value, low, high); }

// A negative colour means that the cell has none of its own; otherwise the low 24 bits are kept,
// so 0x1FF0000 becomes 0xFF0000.
std::int32_t normal_colour(std::int32_t colour) {
  return colour < 0 ? kGridColourUnset : (colour & 0xFFFFFF);
}

int normal_font_size(int size) {
  // The size is kept without sign; INT_MIN has no positive counterpart.
  if (size < 0) size = size == INT32_MIN ? kGridMaxExtent : -size;
  return std::min(size, kGridMaxExtent);
}

// The 64-bit parameters let callers ask about one row or column more than they have without
// overflow, and both counts are bounded before they are multiplied.
bool within_limits(std::int64_t rows, std::int64_t columns) {
  return rows >= 0 && columns >= 0 && rows <= kGridMaxRows && columns <= kGridMaxColumns &&
         rows * columns <= kGridMaxCells;
}

// An invalid range counts as empty and adds nothing, so a union can be built up from a default
// CellRange. The result is the bounding box, which may take in cells that neither range holds.
CellRange range_union(const CellRange& a, const CellRange& b) {
  if (!a.valid()) return b;
  if (!b.valid()) return a;
  return {std::min(a.first_row, b.first_row), std::min(a.first_column, b.first_column),
          std::max(a.last_row, b.last_row), std::max(a.last_column, b.last_column)};
}

bool overlaps(const CellRange& a, const CellRange& b) {
  return a.first_row <= b.last_row && b.first_row <= a.last_row &&
         a.first_column <= b.last_column && b.first_column <= a.last_column;
}

bool single_cell(const CellRange& r) {
  return r.first_row == r.last_row && r.first_column == r.last_column;
}

// Shifts one bound of a merge for an inserted (delta 1) or removed (delta -1) line at `at`.
void shift_for_insert(int& first, int& last, int at) {
  // A line put before the range moves it whole, one put inside stretches it: 2..4 becomes 3..5 for
  // `at` 2, 2..5 for `at` 3, and stays as it is for `at` 5.
  if (first >= at) {
    ++first;
    ++last;
  } else if (last >= at) {
    ++last;
  }
}

bool shift_for_delete(int& first, int& last, int at) {
  if (at < first) {
    --first;
    --last;
  } else if (at <= last) {
    if (first == last) return false;
    --last;
  }
  return true;
}

}  // namespace

// The casts to 32 bits keep the negative "unset" values from spreading their sign over the upper
// half of the hash. The last step folds high bits into the low ones.
std::size_t GridModel::FormatHash::operator()(const CellFormat& f) const {
  std::uint64_t h = static_cast<std::uint32_t>(f.font_size);
  h = h * 1000003u ^ static_cast<std::uint32_t>(f.font_style);
  h = h * 1000003u ^ static_cast<std::uint32_t>(f.text_colour);
  h = h * 1000003u ^ static_cast<std::uint32_t>(f.background_colour);
  return static_cast<std::size_t>(h ^ (h >> 29));
}

GridModel::GridModel(int rows, int columns) {
  // A size beyond the limits gives an empty grid of 0 by 0, not an error.
  if (!within_limits(rows, columns)) rows = columns = 0;
  resize(rows, columns);
}

// Only the state is copied; the new grid starts without the other's observers. Assignment likewise
// leaves the target's own observers, batch and row limit in place.
GridModel::GridModel(const GridModel& other) : s_(other.s_) {}

GridModel& GridModel::operator=(const GridModel& other) {
  if (this != &other) {
    s_ = other.s_;
    notify(kStructure | kAppearance | kSelection);
  }
  return *this;
}

// --- observers ---------------------------------------------------------------

void GridModel::add_observer(GridObserver* observer) {
  // A null pointer or a second registration is ignored, so an observer gets a notification once.
  // The pointer is not owned: an observer has to be removed before it is destroyed.
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void GridModel::remove_observer(GridObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void GridModel::begin_batch() { ++batch_depth_; }

void GridModel::end_batch() {
  // An end without a begin is ignored, and an inner end only lowers the depth; the outermost one
  // delivers.
  if (batch_depth_ == 0 || --batch_depth_ > 0) return;
  // The saved changes are taken out before notify() runs, so a batch that an observer opens during
  // the call starts with nothing pending. The depth is already zero here, otherwise notify() would
  // save them again.
  unsigned changes = std::exchange(pending_, 0u);
  CellRange range = std::exchange(pending_range_, CellRange{});
  if (changes) notify(changes, range);
}

void GridModel::notify(unsigned changes, const CellRange& range) {
  if (batch_depth_ > 0) {
    // Cell changes in a batch grow into one bounding range: changes at (1,1) and (4,3) are
    // reported as rows 1..4, columns 1..3.
    pending_ |= changes;
    if (changes & kCells) pending_range_ = range_union(pending_range_, range);
    return;
  }
  // A structure change repaints everything, so the cell range is not needed then.
  if ((changes & kStructure) == 0 && (changes & kCells) && !range.valid()) changes |= kStructure;
  // By index and without a copy: this runs for every cell change, and an observer may remove
  // itself (the next one then misses this one notification).
  for (std::size_t i = 0; i < observers_.size(); ++i) {
    GridObserver* o = observers_[i];
    // An observer hears of a structure change or of changed cells, not both; appearance and
    // selection are reported separately after that.
    if (changes & kStructure)
      o->structure_changed();
    else if (changes & kCells)
      o->cells_changed(range);
    if (changes & kAppearance) o->appearance_changed();
    if (changes & kSelection) o->selection_changed();
  }
}

// --- size --------------------------------------------------------------------

bool GridModel::fits(std::int64_t rows, std::int64_t columns) const {
  return within_limits(rows, columns) && rows <= max_rows_;
}

// The limit is looked at by fits() alone, when a size is about to change. Rows already present
// stay, even when there are more of them than the new limit allows.
void GridModel::set_max_rows(int rows) { max_rows_ = clamp_int(rows, 0, kGridMaxRows); }

void GridModel::resize(int rows, int columns) {
  // With the same column count a cell's row-major index does not change, so the vector can be cut
  // or extended at its end. A different count moves the cells of every row after the first, hence
  // the new vector below.
  if (columns == s_.columns) {
    const std::size_t count = static_cast<std::size_t>(rows) * columns;
    const bool shrinking = count < s_.cells.size();
    if (shrinking) drop_texts(s_.cells.begin() + count, s_.cells.end());
    s_.cells.resize(count);
    // A grid that held a large sheet gives that memory back when it shows a small one.
    if (shrinking) s_.cells.shrink_to_fit();
  } else {
    std::vector<Cell> cells(static_cast<std::size_t>(rows) * columns);
    const int keep_rows = std::min(rows, s_.rows);
    const int keep_columns = std::min(columns, s_.columns);
    for (int r = 0; r < keep_rows; ++r)
      for (int c = 0; c < keep_columns; ++c)
        std::swap(cells[static_cast<std::size_t>(r) * columns + c], cell(r, c));
    // The cells that were kept have been swapped for blank ones, so what still has a text here
    // lies outside the new size. Only those texts are released; the kept ones stay in the arena
    // under their moved cells.
    drop_texts(s_.cells.begin(), s_.cells.end());
    s_.cells = std::move(cells);
  }
  // The count of rows with their own height must be lowered while the heights of the rows being
  // cut off can still be read. When the grid grows, the loop does not run.
  for (int r = rows; r < s_.rows; ++r)
    if (s_.row_heights[r] >= 0) --s_.custom_row_heights;
  // A height of -1 stands for the default, so such rows follow a later change of it.
  s_.row_heights.resize(rows, -1);
  if (rows < s_.rows) s_.row_heights.shrink_to_fit();
  s_.column_widths.resize(columns, kGridDefaultColumnWidth);
  s_.rows = rows;
  s_.columns = columns;
  // Both calls read the new row and column counts from s_, so they come after these are set.
  fit_merges();
  fit_selection();
}

void GridModel::fit_merges() {
  auto& merges = s_.merges;
  for (auto& m : merges) {
    // A merge that reaches over the edge is cut back: rows 2..5 become 2..3 in a grid of four
    // rows. One that shrinks to a single cell is dropped below, since merge_cells() makes no such
    // merges either.
    m.last_row = std::min(m.last_row, s_.rows - 1);
    m.last_column = std::min(m.last_column, s_.columns - 1);
  }
  merges.erase(std::remove_if(merges.begin(), merges.end(),
                              [](const CellRange& m) { return !m.valid() || single_cell(m); }),
               merges.end());
}

void GridModel::fit_selection() {
  if (s_.rows == 0 || s_.columns == 0) {
    s_.cursor_row = s_.cursor_column = -1;
    s_.selection = {};
    return;
  }
  // The cursor moves to the nearest cell left, while a selection that starts outside is cleared.
  // Going from 10 to 5 rows, a cursor in row 7 moves to row 4, a selection of rows 3..8 becomes
  // 3..4, and one of 7..8 disappears.
  if (s_.cursor_row >= 0) {
    s_.cursor_row = std::min(s_.cursor_row, s_.rows - 1);
    s_.cursor_column = std::min(s_.cursor_column, s_.columns - 1);
  }
  CellRange& sel = s_.selection;
  if (sel.valid()) {
    if (sel.first_row >= s_.rows || sel.first_column >= s_.columns) {
      sel = {};
    } else {
      sel.last_row = std::min(sel.last_row, s_.rows - 1);
      sel.last_column = std::min(sel.last_column, s_.columns - 1);
    }
  }
}

bool GridModel::set_rows(int rows) {
  if (!fits(rows, s_.columns)) return false;
  if (rows == s_.rows) return true;
  resize(rows, s_.columns);
  notify(kStructure | kSelection);
  return true;
}

bool GridModel::set_columns(int columns) {
  if (!fits(s_.rows, columns)) return false;
  if (columns == s_.columns) return true;
  resize(s_.rows, columns);
  notify(kStructure | kSelection);
  return true;
}

int GridModel::insert_row(std::string_view heading, int before) {
  if (!fits(std::int64_t{s_.rows} + 1, s_.columns)) return -1;
  // A position among the fixed rows or outside the grid means "at the end". With 5 rows, 2 of them
  // fixed, 0 and 9 both insert at 5, while 2 inserts at 2; the caller learns the real position
  // from the result.
  if (before < s_.fixed_rows || before >= s_.rows) before = s_.rows;
  const auto at = s_.cells.begin() + static_cast<std::ptrdiff_t>(before) * s_.columns;
  s_.cells.insert(at, static_cast<std::size_t>(s_.columns), Cell{});
  s_.row_heights.insert(s_.row_heights.begin() + before, -1);
  ++s_.rows;
  for (auto& m : s_.merges) shift_for_insert(m.first_row, m.last_row, before);
  // Without a cursor the row is -1, which is below every possible `before` and so stays as it is.
  if (s_.cursor_row >= before) ++s_.cursor_row;
  if (s_.selection.valid()) shift_for_insert(s_.selection.first_row, s_.selection.last_row, before);
  if (s_.columns > 0) put_text(cell(before, 0), heading);
  notify(kStructure | kSelection);
  return before;
}

int GridModel::insert_column(std::string_view heading, int before) {
  if (!fits(s_.rows, std::int64_t{s_.columns} + 1)) return -1;
  if (before < s_.fixed_columns || before >= s_.columns) before = s_.columns;
  const int columns = s_.columns + 1;
  std::vector<Cell> cells(static_cast<std::size_t>(s_.rows) * columns);
  // Columns from `before` on land one place further right: inserting at 1 into three columns sends
  // 0, 1, 2 to 0, 2, 3. The cells are copied with their arena places and the old vector is
  // discarded, so no text is released.
  for (int r = 0; r < s_.rows; ++r)
    for (int c = 0; c < s_.columns; ++c)
      cells[static_cast<std::size_t>(r) * columns + c + (c >= before)] = cell(r, c);
  s_.cells = std::move(cells);
  s_.columns = columns;
  s_.column_widths.insert(s_.column_widths.begin() + before, kGridDefaultColumnWidth);
  for (auto& m : s_.merges) shift_for_insert(m.first_column, m.last_column, before);
  if (s_.cursor_column >= before) ++s_.cursor_column;
  if (s_.selection.valid())
    shift_for_insert(s_.selection.first_column, s_.selection.last_column, before);
  if (s_.rows > 0) put_text(cell(0, before), heading);
  notify(kStructure | kSelection);
  return before;
}

// Merges and selection after the row or column `at` was removed; `first` and `last` name the
// bounds along that direction.
void GridModel::drop_line(int CellRange::*first, int CellRange::*last, int at) {
  auto& merges = s_.merges;
  // The test also changes the merge it is given, moving its bounds before deciding. A merge of
  // rows 3..4 in one column becomes a single cell when row 4 goes and is dropped; over two columns
  // it stays as a merge of row 3.
  merges.erase(std::remove_if(merges.begin(), merges.end(),
                              [&](CellRange& m) {
                                return !shift_for_delete(m.*first, m.*last, at) || single_cell(m);
                              }),
               merges.end());
  CellRange& sel = s_.selection;
  if (sel.valid() && !shift_for_delete(sel.*first, sel.*last, at)) sel = {};
}

bool GridModel::delete_row(int row) {
  if (row < 0 || row >= s_.rows) return false;
  const auto at = s_.cells.begin() + static_cast<std::ptrdiff_t>(row) * s_.columns;
  // The texts are released before the cells go, because the places in the arena are known only
  // from the cells.
  drop_texts(at, at + s_.columns);
  s_.cells.erase(at, at + s_.columns);
  if (s_.row_heights[row] >= 0) --s_.custom_row_heights;
  s_.row_heights.erase(s_.row_heights.begin() + row);
  --s_.rows;
  drop_line(&CellRange::first_row, &CellRange::last_row, row);
  // A cursor in the removed row keeps its index and so stands on the row that moved up; if the
  // last row was removed, fit_selection() pulls it back by one.
  if (s_.cursor_row > row) --s_.cursor_row;
  fit_selection();
  notify(kStructure | kSelection);
  return true;
}

bool GridModel::delete_column(int column) {
  if (column < 0 || column >= s_.columns) return false;
  const int columns = s_.columns - 1;
  std::vector<Cell> cells(static_cast<std::size_t>(s_.rows) * columns);
  for (int r = 0; r < s_.rows; ++r) {
    drop_text(cell(r, column));
    // Columns to the right of the removed one move left by one: without column 1, columns 0, 2, 3
    // go to 0, 1, 2.
    for (int c = 0; c < s_.columns; ++c)
      if (c != column) cells[static_cast<std::size_t>(r) * columns + c - (c > column)] = cell(r, c);
  }
  s_.cells = std::move(cells);
  s_.columns = columns;
  s_.column_widths.erase(s_.column_widths.begin() + column);
  drop_line(&CellRange::first_column, &CellRange::last_column, column);
  if (s_.cursor_column > column) --s_.cursor_column;
  fit_selection();
  notify(kStructure | kSelection);
  return true;
}

void GridModel::set_fixed_rows(int count) {
  // The count is not tied to the present number of rows, so it may exceed it; is_fixed_cell()
  // checks that the cell exists first.
  count = clamp_int(count, 0, kGridMaxFixed);
  if (count == s_.fixed_rows) return;
  s_.fixed_rows = count;
  notify(kStructure);
}

void GridModel::set_fixed_columns(int count) {
  count = clamp_int(count, 0, kGridMaxFixed);
  if (count == s_.fixed_columns) return;
  s_.fixed_columns = count;
  notify(kStructure);
}

// --- cells -------------------------------------------------------------------

namespace {

// A cell whose text lives in the arena keeps the text's place in its bytes.
TextArena::Place place_in(const char* bytes) {
  TextArena::Place place;
  // The place is copied bytewise because a char array need not be aligned for a Place, nor may it
  // be read as one through a cast pointer.
  std::memcpy(&place, bytes, sizeof place);
  return place;
}

void put_place(char* bytes, const TextArena::Place& place) {
  std::memcpy(bytes, &place, sizeof place);
}

}  // namespace

CellText GridModel::text_of(const Cell& c) const {
  // The length has two uses: kArenaText marks a cell whose bytes hold a place in the arena, while
  // any other value is the number of text bytes in the cell itself.
  if (c.length != kArenaText) return std::string_view(c.bytes, c.length);
  return s_.texts.at(place_in(c.bytes));
}

void GridModel::drop_text(Cell& c) {
  if (c.length == kArenaText) s_.texts.release(place_in(c.bytes));
  // A zero length also removes the arena mark, so dropping again does not release the same place
  // twice. The cell's format is untouched.
  c.length = 0;
}

void GridModel::drop_texts(std::vector<Cell>::iterator first, std::vector<Cell>::iterator last) {
  for (; first != last; ++first) drop_text(*first);
}

// The text may be any cell's own text, this cell's included.
void GridModel::put_text(Cell& c, std::string_view text) {
  drop_text(c);
  if (text.size() <= kInlineText) {
    // memmove, since the source may be part of this cell's own bytes and overlap the target;
    // drop_text() changed only the length.
    if (!text.empty()) std::memmove(c.bytes, text.data(), text.size());
    c.length = static_cast<std::uint8_t>(text.size());
    return;
  }
  std::string moved;
  if (s_.texts.wants_compaction()) {
    // The text may lie in the arena that compaction replaces, so it is first copied to a string
    // that outlives the call. The cell itself was dropped above and no longer counts as in use, so
    // its old text is not carried over.
    text = moved = text;
    compact_texts();
  }
  put_place(c.bytes, s_.texts.store(text));
  c.length = kArenaText;
}

// Stores the texts still in use afresh, leaving the released ones behind.
void GridModel::compact_texts() {
  TextArena texts;
  for (Cell& c : s_.cells) {
    if (c.length != kArenaText) continue;
    // Reads from the old arena and writes to the new one, which is why the old one is replaced
    // only after the last cell has its new place.
    put_place(c.bytes, texts.store(s_.texts.at(place_in(c.bytes))));
  }
  s_.texts = std::move(texts);
}

CellText GridModel::cell_text(int row, int column) const {
  return inside(row, column) ? text_of(cell(row, column)) : CellText();
}

bool GridModel::set_cell_text(int row, int column, std::string_view text) {
  if (!inside(row, column)) return false;
  put_text(cell(row, column), text);
  notify(kCells, {row, column, row, column});
  return true;
}

bool GridModel::set_cell_number(int row, int column, double value) {
  return set_cell_text(row, column, number_to_text(value));
}

bool GridModel::clip(int& first_row, int& first_column, int& last_row, int& last_column) const {
  // Only the far bounds are cut back, in the caller's own variables. In a grid of 10 rows, 8..20
  // becomes 8..9, while a range that starts at -1 or at 10, or runs backwards, is refused.
  last_row = std::min(last_row, s_.rows - 1);
  last_column = std::min(last_column, s_.columns - 1);
  return first_row >= 0 && first_column >= 0 && first_row <= last_row &&
         first_column <= last_column;
}

bool GridModel::clear_range(int first_row, int first_column, int last_row, int last_column) {
  if (!clip(first_row, first_column, last_row, last_column)) return false;
  for (int r = first_row; r <= last_row; ++r)
    for (int c = first_column; c <= last_column; ++c) drop_text(cell(r, c));
  notify(kCells, {first_row, first_column, last_row, last_column});
  return true;
}

void GridModel::grid_reset() {
  for (Cell& c : s_.cells) c = Cell{};
  // The arena can be emptied as a whole because no cell refers to it any more.
  s_.texts.clear();
  // Entry 0, the default format, has to stay, as blank cells refer to it. Row and column counts,
  // sizes, grid colours and the cursor are kept.
  s_.formats.resize(1);
  s_.format_index.clear();
  s_.merges.clear();
  notify(kStructure);
}

// --- formats -----------------------------------------------------------------

int GridModel::intern_format(const CellFormat& format) {
  // The default format is always index 0 and is not entered in format_index.
  if (format == CellFormat{}) return 0;
  auto found = s_.format_index.find(format);
  if (found != s_.format_index.end()) return found->second;
  // An index must fit in 16 bits, so the table is full at 65536 entries, 0 to 65535. Compaction
  // may free some; if all are in use, the result is -1 and the caller must not store it.
  if (s_.formats.size() > 0xFFFF) {
    compact_formats();
    if (s_.formats.size() > 0xFFFF) return -1;
  }
  const auto index = static_cast<std::uint16_t>(s_.formats.size());
  s_.formats.push_back(format);
  s_.format_index.emplace(format, index);
  return index;
}

// Drops the formats no cell uses any more, so the 16-bit index space is not exhausted.
void GridModel::compact_formats() {
  std::vector<int> remap(s_.formats.size(), -1);
  remap[0] = 0;
  std::vector<CellFormat> formats(1);
  // Formats are renumbered in the order in which cells first use them: cells with 0, 5, 2, 5 end
  // up with 0, 1, 2, 1, and the table holds the default, old 5 and old 2.
  for (Cell& c : s_.cells) {
    if (remap[c.format] < 0) {
      remap[c.format] = static_cast<int>(formats.size());
      formats.push_back(s_.formats[c.format]);
    }
    c.format = static_cast<std::uint16_t>(remap[c.format]);
  }
  s_.formats = std::move(formats);
  s_.format_index.clear();
  for (std::size_t i = 1; i < s_.formats.size(); ++i)
    s_.format_index.emplace(s_.formats[i], static_cast<std::uint16_t>(i));
}

CellFormat GridModel::cell_format(int row, int column) const {
  return inside(row, column) ? s_.formats[cell(row, column).format] : CellFormat{};
}

std::uint16_t GridModel::cell_format_index(int row, int column) const {
  return inside(row, column) ? cell(row, column).format : 0;
}

bool GridModel::set_cell_format(int row, int column, const CellFormat& format) {
  if (!inside(row, column)) return false;
  // A negative font size means "unset" here, whereas set_font_size() drops the sign: -12 gives no
  // own size here but 12 there. Values are normalised before the lookup so that equal formats
  // share one index.
  CellFormat f{format.font_size < 0 ? kGridFontSizeUnset : normal_font_size(format.font_size),
               format.font_style & kGridStyleMask, normal_colour(format.text_colour),
               normal_colour(format.background_colour)};
  const int index = intern_format(f);
  if (index < 0) return false;
  cell(row, column).format = static_cast<std::uint16_t>(index);
  notify(kCells, {row, column, row, column});
  return true;
}

bool GridModel::is_fixed_cell(int row, int column) const {
  return inside(row, column) && (row < s_.fixed_rows || column < s_.fixed_columns);
}

int GridModel::cell_font_size(int row, int column) const {
  if (!inside(row, column)) return -1;
  const int size = s_.formats[cell(row, column).format].font_size;
  return size < 0 ? s_.default_font_size : size;
}

int GridModel::cell_font_style(int row, int column) const {
  return inside(row, column) ? s_.formats[cell(row, column).format].font_style : -1;
}

std::int32_t GridModel::cell_text_colour(int row, int column) const {
  if (!inside(row, column)) return -1;
  const std::int32_t colour = s_.formats[cell(row, column).format].text_colour;
  return colour < 0 ? s_.text_colour : colour;
}

std::int32_t GridModel::cell_background_colour(int row, int column) const {
  if (!inside(row, column)) return -1;
  const std::int32_t colour = s_.formats[cell(row, column).format].background_colour;
  if (colour >= 0) return colour;
  // A cell's own colour wins; without one, a cell in a fixed row or column takes the title colour
  // and the others the grid's background.
  return is_fixed_cell(row, column) ? s_.title_colour : s_.background_colour;
}

// `change` edits a copy of a cell's format, so the setters below replace one field and leave the
// other three as each cell had them.
template <typename Fn>
bool GridModel::change_formats(int first_row, int first_column, int last_row, int last_column,
                               Fn change) {
  if (!clip(first_row, first_column, last_row, last_column)) return false;
  // Cells of one format all map to one new format: look each up once.
  std::unordered_map<std::uint16_t, std::uint16_t> mapped;
  std::vector<std::uint16_t> result;
  result.reserve(static_cast<std::size_t>(last_row - first_row + 1) *
                 (last_column - first_column + 1));
  for (int r = first_row; r <= last_row; ++r) {
    for (int c = first_column; c <= last_column; ++c) {
      const std::uint16_t old = cell(r, c).format;
      auto found = mapped.find(old);
      if (found == mapped.end()) {
        CellFormat f = s_.formats[old];
        change(f);
        const int index = intern_format(f);
        if (index < 0) return false;  // nothing written yet
        found = mapped.emplace(old, static_cast<std::uint16_t>(index)).first;
      }
      result.push_back(found->second);
    }
  }
  auto next = result.begin();
  for (int r = first_row; r <= last_row; ++r)
    for (int c = first_column; c <= last_column; ++c) cell(r, c).format = *next++;
  notify(kCells, {first_row, first_column, last_row, last_column});
  return true;
}

bool GridModel::set_font_size(int first_row, int first_column, int last_row, int last_column,
                              int size) {
  size = normal_font_size(size);
  return change_formats(first_row, first_column, last_row, last_column,
                        [size](CellFormat& f) { f.font_size = size; });
}

bool GridModel::set_font_style(int first_row, int first_column, int last_row, int last_column,
                               int style) {
  style &= kGridStyleMask;
  return change_formats(first_row, first_column, last_row, last_column,
                        [style](CellFormat& f) { f.font_style = style; });
}

bool GridModel::set_text_colour(int first_row, int first_column, int last_row, int last_column,
                                std::int32_t colour) {
  colour = normal_colour(colour);
  return change_formats(first_row, first_column, last_row, last_column,
                        [colour](CellFormat& f) { f.text_colour = colour; });
}

bool GridModel::set_background_colour(int first_row, int first_column, int last_row,
                                      int last_column, std::int32_t colour) {
  colour = normal_colour(colour);
  return change_formats(first_row, first_column, last_row, last_column,
                        [colour](CellFormat& f) { f.background_colour = colour; });
}

// --- merges ------------------------------------------------------------------

bool GridModel::merge_cells(int first_row, int first_column, int last_row, int last_column) {
  if (!clip(first_row, first_column, last_row, last_column)) return false;
  CellRange range{first_row, first_column, last_row, last_column};
  if (single_cell(range)) return false;
  // Absorbing a merge can widen the range into further merges; repeat until none overlaps.
  for (bool grown = true; grown;) {
    // For example, rows 0..1 by columns 0..1 meet a merge (1,1)-(2,2) and grow to 0..2 by 0..2;
    // only now does a merge (2,0)-(3,0) overlap, and the range becomes 0..3 by 0..2. It ends
    // because the range can only grow, and only within the grid.
    grown = false;
    for (const CellRange& m : s_.merges) {
      if (overlaps(m, range)) {
        CellRange wider = range_union(range, m);
        if (!(wider == range)) {
          range = wider;
          grown = true;
        }
      }
    }
  }
  auto& merges = s_.merges;
  // The range now encloses whole every merge it touches, so these are replaced by one. This keeps
  // merges from overlapping, and a cell belongs to one at most. Texts and formats of the covered
  // cells are not changed.
  merges.erase(std::remove_if(merges.begin(), merges.end(),
                              [&](const CellRange& m) { return overlaps(m, range); }),
               merges.end());
  merges.push_back(range);
  notify(kCells, range);
  return true;
}

bool GridModel::split_cell(int row, int column) {
  auto& merges = s_.merges;
  auto found = std::find_if(merges.begin(), merges.end(),
                            [&](const CellRange& m) { return m.contains(row, column); });
  if (found == merges.end()) return false;
  // Copied because erasing the merge invalidates `found`, and the observers still need the range.
  const CellRange range = *found;
  merges.erase(found);
  notify(kCells, range);
  return true;
}

CellRange GridModel::merged_range(int row, int column) const {
  if (!inside(row, column)) return {};
  for (const CellRange& m : s_.merges)
    if (m.contains(row, column)) return m;
  // A cell outside any merge is its own range of one; only a position outside the grid gives an
  // invalid range.
  return {row, column, row, column};
}

bool GridModel::is_merged(int row, int column) const {
  return std::any_of(s_.merges.begin(), s_.merges.end(),
                     [&](const CellRange& m) { return m.contains(row, column); });
}

// --- sizes -------------------------------------------------------------------

int GridModel::column_width(int column) const {
  return column >= 0 && column < s_.columns ? s_.column_widths[column] : -1;
}

bool GridModel::set_column_width(int column, int width) {
  if (column < 0 || column >= s_.columns) return false;
  s_.column_widths[column] = clamp_int(width, 0, kGridMaxExtent);
  notify(kStructure);
  return true;
}

void GridModel::set_default_row_height(int height) {
  height = clamp_int(height, 0, kGridMaxExtent);
  if (height == s_.default_row_height) return;
  s_.default_row_height = height;
  notify(kStructure);
}

int GridModel::row_height(int row) const {
  if (row < 0 || row >= s_.rows) return -1;
  const int height = s_.row_heights[row];
  return height < 0 ? s_.default_row_height : height;
}

bool GridModel::set_row_height(int row, int height) {
  if (row < 0 || row >= s_.rows) return false;
  int& stored = s_.row_heights[row];
  // A row is counted only when it gets its first own height. The count must equal the number of
  // entries that are not negative, as row_top() and row_at() take a shortcut when it is zero.
  if (stored < 0) ++s_.custom_row_heights;
  stored = clamp_int(height, 0, kGridMaxExtent);
  notify(kStructure);
  return true;
}

std::int64_t GridModel::row_top(int row) const {
  // The row count itself is allowed and gives the height of the whole grid. With a default of 20,
  // row 3 starts at 60; if row 0 has its own height of 50, it starts at 90.
  row = clamp_int(row, 0, s_.rows);
  if (s_.custom_row_heights == 0) return std::int64_t{row} * s_.default_row_height;
  std::int64_t top = 0;
  for (int r = 0; r < row; ++r) top += row_height(r);
  return top;
}

std::int64_t GridModel::column_left(int column) const {
  column = clamp_int(column, 0, s_.columns);
  std::int64_t left = 0;
  for (int c = 0; c < column; ++c) left += s_.column_widths[c];
  return left;
}

int GridModel::row_at(std::int64_t y) const {
  if (y < 0) return -1;
  if (s_.custom_row_heights == 0) {
    // Rows without height cover no point, and the division below needs a divisor other than zero.
    // At a height of 20, y 59 is in row 2 and y 60 in row 3.
    if (s_.default_row_height == 0) return -1;
    const std::int64_t row = y / s_.default_row_height;
    return row < s_.rows ? static_cast<int>(row) : -1;
  }
  std::int64_t top = 0;
  for (int r = 0; r < s_.rows; ++r) {
    top += row_height(r);
    if (y < top) return r;
  }
  return -1;
}

int GridModel::column_at(std::int64_t x) const {
  if (x < 0) return -1;
  std::int64_t left = 0;
  for (int c = 0; c < s_.columns; ++c) {
    left += s_.column_widths[c];
    // The right edge belongs to the next column, and a column of zero width is passed over: with
    // widths 10, 0, 20, x 9 gives column 0, x 10 gives 2, and x 30 gives -1.
    if (x < left) return c;
  }
  return -1;
}

// --- appearance --------------------------------------------------------------

namespace {
// Tells whether the value really changed, so that setting the same value again causes no repaint.
template <typename T>
bool assign(T& target, T value) {
  if (target == value) return false;
  target = value;
  return true;
}
}  // namespace

// The grid's own colours have no "unset": a negative value is merely masked, so -1 becomes
// 0xFFFFFF.
void GridModel::set_text_colour(std::int32_t colour) {
  if (assign(s_.text_colour, colour & 0xFFFFFF)) notify(kAppearance);
}

void GridModel::set_background_colour(std::int32_t colour) {
  if (assign(s_.background_colour, colour & 0xFFFFFF)) notify(kAppearance);
}

void GridModel::set_title_background_colour(std::int32_t colour) {
  if (assign(s_.title_colour, colour & 0xFFFFFF)) notify(kAppearance);
}

void GridModel::set_line_colour(std::int32_t colour) {
  if (assign(s_.line_colour, colour & 0xFFFFFF)) notify(kAppearance);
}

void GridModel::set_line_width(int width) {
  if (assign(s_.line_width, clamp_int(width, 0, kGridMaxExtent))) notify(kAppearance);
}

void GridModel::set_default_font_size(int size) {
  if (assign(s_.default_font_size, normal_font_size(size))) notify(kAppearance);
}

// --- cursor and selection ---------------------------------------------------

bool GridModel::set_cursor(int row, int column) {
  if (!inside(row, column)) return false;
  s_.cursor_row = row;
  s_.cursor_column = column;
  // Moving the cursor reduces the selection to that cell; set_selection() leaves the cursor where
  // it is.
  s_.selection = {row, column, row, column};
  notify(kSelection);
  return true;
}

bool GridModel::set_selection(int first_row, int first_column, int last_row, int last_column) {
  // The corners may come in either order; they are sorted before clip(), which would refuse a
  // range that runs backwards.
  if (first_row > last_row) std::swap(first_row, last_row);
  if (first_column > last_column) std::swap(first_column, last_column);
  if (!clip(first_row, first_column, last_row, last_column)) return false;
  s_.selection = {first_row, first_column, last_row, last_column};
  notify(kSelection);
  return true;
}

void GridModel::clear_cursor() {
  s_.cursor_row = s_.cursor_column = -1;
  s_.selection = {};
  notify(kSelection);
}

void GridModel::swap_contents(GridModel& other) {
  // Both grids are complete before either one's observers are called. Observers and open batches
  // stay with their grid, so load_grid_bytes() can fill a fresh grid and swap it in only once
  // reading has succeeded.
  std::swap(s_, other.s_);
  other.notify(kStructure | kAppearance | kSelection);
  notify(kStructure | kAppearance | kSelection);
}

}  // namespace vn
