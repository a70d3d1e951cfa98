// The program's global state: every variable the program shares between its windows, with its
// initial value (the update keeps its own in its session). One instance lives for the whole run
// (see program_context()).
#pragma once

#include <cstdint>
#include <string>

namespace vn {

struct GridCursor {
  int row = 0;
  int column = 0;
};

struct Globals {
  int free_edit_mode = 0;
  std::string current_table;
  std::string new_sheet_name;
  std::string current_database_path;
  std::string new_sheet_database_path;
  std::string new_sheet_password;
  std::string settings_path;
  std::string login_password;
  int login_cancelled = 0;
  std::string current_query;

  int skin_engine_loaded = 0;
  void* skin_engine_module = nullptr;
  void* skin_attach_function = nullptr;

  GridCursor grid_cursor;
  std::string grid_cursor_text;

  std::int16_t add_hours_filling = 0;
  int skip_confirmation = 0;
  int skip_added_notice = 0;

  std::string choice_box_title;
  std::string choice_box_text;
  std::string choice_box_caption_1;
  std::string choice_box_caption_2;
  std::string choice_box_caption_3;
  std::int16_t choice_box_style = 0;
  std::int16_t choice_box_result = 0;

  int cell_props_first_row = 0;
  int cell_props_first_column = 0;
  int cell_props_last_row = 0;
  int cell_props_last_column = 0;
};

// Creates the global state with its initial values (replacing any earlier one).
void init_globals();
// Releases the global state and frees every text.
void free_globals();
// The global state of the run; init_globals must have run.
Globals& globals();

}  // namespace vn
