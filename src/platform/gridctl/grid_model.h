// The grid control's model: cells, formats, merges, layout and appearance. Qt-free; the view in
// view/ draws and edits it and hears about changes through GridObserver.
//
// Rows and columns count from 0, the title row and column included. A range operation cuts an
// end beyond the last row or column back to it and refuses (false, nothing changed) a range that
// is then empty, reversed, negative or outside the grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gridctl/text_arena.h"

namespace vn {

// Colours are 0x00BBGGRR integers (red in the low byte).
constexpr std::int32_t kGridColourUnset = -1;  // a cell colour that follows the grid-wide colour
constexpr std::int32_t kGridFontSizeUnset = -1;

// Font style bits of a cell.
constexpr int kGridStyleBold = 1;  // drawn at weight 700, otherwise 400
constexpr int kGridStyleItalic = 2;
constexpr int kGridStyleUnderline = 4;
constexpr int kGridStyleStrikeOut = 8;
constexpr int kGridStyleMask = 15;

// Template values.
constexpr std::int32_t kGridDefaultTextColour = 0xFF0000;        // blue 0,0,255
constexpr std::int32_t kGridDefaultBackgroundColour = 0xFFFFFF;  // white
constexpr std::int32_t kGridDefaultTitleColour = 0xD8E9EC;       // 236,233,216
constexpr std::int32_t kGridDefaultLineColour = 0xC0C0C0;        // 192,192,192
constexpr int kGridDefaultLineWidth = 1;
constexpr int kGridDefaultColumnWidth = 60;
constexpr int kGridDefaultRowHeight = 20;
constexpr int kGridDefaultFontSize = 9;

// Sizes the grid refuses to grow beyond. The cells reach the row limit (also a workbook's) with
// the sheet layouts' 15 columns and one more.
constexpr int kGridMaxRows = 1 << 20;
constexpr int kGridMaxColumns = 1 << 14;
constexpr std::int64_t kGridMaxCells = std::int64_t{kGridMaxRows} * 16;
constexpr int kGridMaxExtent = 32767;  // column width, row height, font size, line width
constexpr int kGridMaxFixed = 1;

struct CellRange {
  int first_row = -1;
  int first_column = -1;
  int last_row = -1;
  int last_column = -1;

  bool valid() const {
    return first_row >= 0 && first_column >= 0 && first_row <= last_row &&
           first_column <= last_column;
  }
  bool contains(int row, int column) const {
    return row >= first_row && row <= last_row && column >= first_column && column <= last_column;
  }
  bool operator==(const CellRange&) const = default;
};

// A cell's own format. Unset members follow the grid-wide values.
struct CellFormat {
  std::int32_t font_size = kGridFontSizeUnset;
  std::int32_t font_style = 0;
  std::int32_t text_colour = kGridColourUnset;
  std::int32_t background_colour = kGridColourUnset;
  bool operator==(const CellFormat&) const = default;
};

// A cell's text as the grid keeps it: readable until that cell, or the grid's size, changes.
// Converts to a std::string where a copy is wanted.
class CellText : public std::string_view {
 public:
  constexpr CellText() = default;
  constexpr CellText(std::string_view text) : std::string_view(text) {}
  operator std::string() const { return std::string(data(), size()); }
};

// What the model tells its views. Every hook has an empty default.
class GridObserver {
 public:
  virtual ~GridObserver() = default;
  // Texts or formats of the cells in the range changed (merges included).
  virtual void cells_changed(const CellRange& /*range*/) {}
  // Rows or columns were added or removed, or sizes, fixed counts or the whole content changed.
  virtual void structure_changed() {}
  // Grid-wide colours or line width changed.
  virtual void appearance_changed() {}
  // Cursor or selected range changed.
  virtual void selection_changed() {}
};

class GridModel {
 public:
  GridModel() = default;
  GridModel(int rows, int columns);
  // Copies take the content only; observers stay with their model.
  GridModel(const GridModel& other);
  GridModel& operator=(const GridModel& other);
  ~GridModel() = default;

  // --- observers -------------------------------------------------------------
  void add_observer(GridObserver* observer);
  void remove_observer(GridObserver* observer);
  // Between begin_batch and the matching end_batch notifications are collected and sent once.
  void begin_batch();
  void end_batch();

  // --- size ------------------------------------------------------------------
  int rows() const { return s_.rows; }
  int columns() const { return s_.columns; }
  // false when negative or beyond the limits. New cells are empty; merges are cut back.
  bool set_rows(int rows);
  // The most rows this grid takes: kGridMaxRows unless lowered (a test seam); stays with the
  // model like its observers.
  int max_rows() const { return max_rows_; }
  void set_max_rows(int rows);
  bool set_columns(int columns);

  // Inserts a row before `before`; appends when `before` is -1 or outside the non-fixed rows
  // (fixed_rows() .. rows() - 1). The heading becomes the new row's column-0 text.
  // Returns the new row's index, -1 when the grid is full.
  int insert_row(std::string_view heading = {}, int before = -1);
  // Likewise for columns; the heading becomes the new column's row-0 title.
  int insert_column(std::string_view heading = {}, int before = -1);
  bool delete_row(int row);
  bool delete_column(int column);

  int fixed_rows() const { return s_.fixed_rows; }
  int fixed_columns() const { return s_.fixed_columns; }
  // The fixed row and column are the title row and column, drawn in the title colour; at 0,
  // row 0 (column 0) is an ordinary row. 0 or 1; other values are clamped.
  void set_fixed_rows(int count);
  void set_fixed_columns(int count);

  // --- cells -----------------------------------------------------------------
  // An empty text for a cell outside the grid.
  CellText cell_text(int row, int column) const;
  bool set_cell_text(int row, int column, std::string_view text);
  bool set_cell_text(int row, int column, const char* text) {
    return set_cell_text(row, column, std::string_view(text ? text : ""));
  }
  // The number's text ("%.13g").
  bool set_cell_number(int row, int column, double value);
  // Texts of the range emptied; formats and merges stay.
  bool clear_range(int first_row, int first_column, int last_row, int last_column);
  // Every cell cleared with its text, merge and format; counts, sizes and appearance stay.
  void grid_reset();

  // --- formats ---------------------------------------------------------------
  // The cell's own format (unset members as stored); a default format outside the grid.
  CellFormat cell_format(int row, int column) const;
  bool set_cell_format(int row, int column, const CellFormat& format);
  // Effective values as drawn; -1 outside the grid. Unset colours give the grid-wide colour (the
  // title colour for the background of a fixed cell); an unset size gives default_font_size().
  int cell_font_size(int row, int column) const;
  int cell_font_style(int row, int column) const;
  std::int32_t cell_text_colour(int row, int column) const;
  std::int32_t cell_background_colour(int row, int column) const;
  bool is_fixed_cell(int row, int column) const;

  // Over a range. A negative size is taken without sign (0 is kept as given); a negative colour
  // unsets the colour.
  bool set_font_size(int first_row, int first_column, int last_row, int last_column, int size);
  bool set_font_style(int first_row, int first_column, int last_row, int last_column, int style);
  bool set_text_colour(int first_row, int first_column, int last_row, int last_column,
                       std::int32_t colour);
  bool set_background_colour(int first_row, int first_column, int last_row, int last_column,
                             std::int32_t colour);

  // --- merges ----------------------------------------------------------------
  // Merges the range into one cell (at least two cells). Merges it overlaps are absorbed. The
  // merged cell shows the text and format of its top-left cell; the others keep theirs hidden.
  bool merge_cells(int first_row, int first_column, int last_row, int last_column);
  // Splits the merge that contains the cell; false when the cell is in none.
  bool split_cell(int row, int column);
  // The merge containing the cell, or the cell itself as a one-cell range; invalid outside.
  CellRange merged_range(int row, int column) const;
  bool is_merged(int row, int column) const;
  const std::vector<CellRange>& merges() const { return s_.merges; }

  // --- sizes -----------------------------------------------------------------
  int column_width(int column) const;  // -1 outside
  bool set_column_width(int column, int width);
  int default_row_height() const { return s_.default_row_height; }
  void set_default_row_height(int height);
  int row_height(int row) const;  // -1 outside
  bool set_row_height(int row, int height);
  // Pixel geometry from the grid's top-left corner (fixed rows and columns included).
  std::int64_t row_top(int row) const;         // row() may be rows() for the total height
  std::int64_t column_left(int column) const;  // likewise for the total width
  int row_at(std::int64_t y) const;            // -1 outside
  int column_at(std::int64_t x) const;         // -1 outside

  // --- appearance ------------------------------------------------------------
  std::int32_t text_colour() const { return s_.text_colour; }
  std::int32_t background_colour() const { return s_.background_colour; }
  std::int32_t title_background_colour() const { return s_.title_colour; }
  std::int32_t line_colour() const { return s_.line_colour; }
  int line_width() const { return s_.line_width; }
  int default_font_size() const { return s_.default_font_size; }
  void set_text_colour(std::int32_t colour);
  void set_background_colour(std::int32_t colour);
  void set_title_background_colour(std::int32_t colour);
  void set_line_colour(std::int32_t colour);
  void set_line_width(int width);  // clamped to 0 .. kGridMaxExtent
  void set_default_font_size(int size);

  // --- cursor and selection -------------------------------------------------
  int cursor_row() const { return s_.cursor_row; }        // -1 when none
  int cursor_column() const { return s_.cursor_column; }  // -1 when none
  // Puts the cursor on the cell and selects just it; false (nothing changed) outside the grid.
  bool set_cursor(int row, int column);
  // The selected range, all -1 when none. set_selection orders the bounds and cuts them back;
  // the cursor stays.
  CellRange selection() const { return s_.selection; }
  bool set_selection(int first_row, int first_column, int last_row, int last_column);
  void clear_cursor();  // no cursor, no selection

  // Swaps content with another model (observers stay); both sides hear structure_changed.
  void swap_contents(GridModel& other);

  // Grid-file support: the distinct formats in use and each cell's index into them.
  std::size_t format_count() const { return s_.formats.size(); }
  const CellFormat& format_at(std::size_t index) const { return s_.formats[index]; }
  std::uint16_t cell_format_index(int row, int column) const;

 private:
  // Most sheet texts (ids, names, numbers, time ranges) fit in the cell itself; a longer text
  // lives in the grid's arena and the cell holds its place.
  static constexpr std::size_t kInlineText = 12;
  static constexpr std::uint8_t kArenaText = 0xFF;
  struct Cell {
    char bytes[kInlineText] = {};  // the text, or its TextArena::Place
    std::uint16_t format = 0;      // index into formats; 0 is the default format
    std::uint8_t length = 0;       // of the text in bytes; kArenaText when in the arena
  };
  struct FormatHash {
    std::size_t operator()(const CellFormat& f) const;
  };
  struct State {
    int rows = 1;
    int columns = 1;
    std::vector<Cell> cells = std::vector<Cell>(1);  // row-major
    TextArena texts;
    std::vector<CellFormat> formats = std::vector<CellFormat>(1);
    std::unordered_map<CellFormat, std::uint16_t, FormatHash> format_index;
    std::vector<CellRange> merges;
    std::vector<int> column_widths = std::vector<int>(1, kGridDefaultColumnWidth);
    std::vector<int> row_heights = std::vector<int>(1, -1);  // -1: default height
    int custom_row_heights = 0;
    int default_row_height = kGridDefaultRowHeight;
    int fixed_rows = 1;
    int fixed_columns = 1;
    std::int32_t text_colour = kGridDefaultTextColour;
    std::int32_t background_colour = kGridDefaultBackgroundColour;
    std::int32_t title_colour = kGridDefaultTitleColour;
    std::int32_t line_colour = kGridDefaultLineColour;
    int line_width = kGridDefaultLineWidth;
    int default_font_size = kGridDefaultFontSize;
    int cursor_row = -1;
    int cursor_column = -1;
    CellRange selection;
  };
  enum Change : unsigned { kCells = 1, kStructure = 2, kAppearance = 4, kSelection = 8 };

  bool inside(int row, int column) const {
    return row >= 0 && column >= 0 && row < s_.rows && column < s_.columns;
  }
  Cell& cell(int row, int column) {
    return s_.cells[static_cast<std::size_t>(row) * s_.columns + column];
  }
  const Cell& cell(int row, int column) const {
    return s_.cells[static_cast<std::size_t>(row) * s_.columns + column];
  }
  bool fits(std::int64_t rows, std::int64_t columns) const;
  CellText text_of(const Cell& c) const;
  void put_text(Cell& c, std::string_view text);
  void drop_text(Cell& c);
  void drop_texts(std::vector<Cell>::iterator first, std::vector<Cell>::iterator last);
  void compact_texts();
  bool clip(int& first_row, int& first_column, int& last_row, int& last_column) const;
  template <typename Fn>
  bool change_formats(int first_row, int first_column, int last_row, int last_column, Fn change);
  int intern_format(const CellFormat& format);
  void compact_formats();
  void resize(int rows, int columns);
  void fit_merges();
  void fit_selection();
  void drop_line(int CellRange::*first, int CellRange::*last, int at);
  friend class GridFileReader;
  void notify(unsigned changes, const CellRange& range = {});

  State s_;
  int max_rows_ = kGridMaxRows;
  std::vector<GridObserver*> observers_;
  int batch_depth_ = 0;
  unsigned pending_ = 0;
  CellRange pending_range_;
};

}  // namespace vn
