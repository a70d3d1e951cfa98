// What the main window shares with the windows it opens and with the window-free routines: the
// one database connection, the main grid's model, the sheet it shows and the program's paths.
// Qt-free; one instance lives for the whole run and is handed to each window that needs it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/attendance_db.h"
#include "platform/gridctl/grid_model.h"

namespace vn {

class MainWindowHost;
class UserPrompts;

// Counts the changes of a grid's cells, rows and columns; moving the cursor or recolouring the
// whole grid changes nothing that a grid file would lose.
class GridChangeCount : public GridObserver {
 public:
  std::uint64_t value() const { return count_; }
  void cells_changed(const CellRange& /*range*/) override { ++count_; }
  void structure_changed() override { ++count_; }

 private:
  std::uint64_t count_ = 0;
};

// Rows the main grid has when the window is loaded, title row included.
constexpr int kMainGridRows = 30;

struct GridCursor {
  int row = 0;
  int column = 0;
};

// Whether the main grid shows a bound sheet; the values are the ones the program has always
// stored for the mode.
enum class SheetMode : int {
  bound = 0,       // edits and record commands reach the sheet's records
  free_table = 1,  // the grid is a free table: nothing reaches the database
};

// Why the main grid became a free table.
enum class UnbindReason {
  database_closed,
  grid_file_opened,
  wage_result,
  sheet_not_in_database,
};

struct ProgramContext;

// What the main grid is showing and where its cursor is. The mode, the bound sheet and its
// statement change only through binding and unbinding the sheet (sheets/sheet_view.h).
class SheetState {
 public:
  SheetMode mode() const { return mode_; }
  bool is_free_table() const { return mode_ == SheetMode::free_table; }
  // The bound sheet; every statement on records names it.
  const std::string& current_table() const { return current_table_; }
  // The statement whose records the grid shows; run again after records are deleted.
  const std::string& current_query() const { return current_query_; }
  // What made the grid a free table last; meaningless while a sheet is bound.
  UnbindReason unbind_reason() const { return unbind_reason_; }

  // The main grid's cursor cell as the grid last reported it (-1, -1 without one), and the text
  // the cell held when the cursor arrived there or was last noted (note_grid_cursor).
  GridCursor grid_cursor;
  std::string grid_cursor_text;
  // The main grid's change count when the program last put a free table there or it was saved
  // as a grid file: changes after it are free-table edits that would be lost.
  std::uint64_t free_table_saved_at = 0;

 private:
  friend struct SheetBinding;

  SheetMode mode_ = SheetMode::bound;
  std::string current_table_;
  std::string current_query_;
  UnbindReason unbind_reason_ = UnbindReason::database_closed;
};

struct ProgramContext {
  ProgramContext();

  // The executable's folder; relative names resolve there.
  std::string program_folder;
  // The password of the default database file (program configuration).
  std::string builtin_database_password;
  AttendanceDb attendance_db;
  // Before the grid it counts, so that it outlives the grid's pointer to it.
  GridChangeCount main_grid_changes;
  GridModel main_grid;
  // The hidden title-row editor.
  GridModel header_grid;
  // Set by the main window for its lifetime.
  MainWindowHost* host = nullptr;
  // How the window-free routines speak to the user; set by the main window for its lifetime.
  // Without it they show nothing.
  UserPrompts* prompts = nullptr;

  SheetState sheet;
  // Full path of the database file the sheet lives in.
  std::string current_database_path;
  // Full path of the settings file, kqbpz.ini in the program folder.
  std::string settings_path;

  // The program folder + "/" + name.
  std::string program_file(const std::string& name) const;
};

}  // namespace vn
