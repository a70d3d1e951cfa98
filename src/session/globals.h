// The program's global state: every variable the program shares between its windows, with its
// initial value (the update keeps its own in its session). One instance lives for the whole run
// (see program_context()).
#pragma once

#include <string>

namespace vn {

struct GridCursor {
  int row = 0;
  int column = 0;
};

struct Globals {
  int free_edit_mode = 0;
  std::string current_table;
  std::string current_database_path;
  std::string settings_path;
  std::string current_query;

  GridCursor grid_cursor;
  std::string grid_cursor_text;
};

// Creates the global state with its initial values (replacing any earlier one).
void init_globals();
// Releases the global state and frees every text.
void free_globals();
// The global state of the run; init_globals must have run.
Globals& globals();

}  // namespace vn
