// What the main window shares with the windows it opens and with the window-free routines: the
// one database connection, the main grid's model and the program's fixed paths and settings.
// Qt-free; one instance lives for the whole run and is handed to each window that needs it.
#pragma once

#include <string>

#include "platform/db/attendance_db.h"
#include "platform/gridctl/grid_model.h"
#include "session/globals.h"

namespace vn {

// The main window as the window-free routines see it.
class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  // Outer width of the main window, in pixels.
  virtual int main_window_width() const = 0;
  virtual void set_main_window_width(int width) = 0;
  virtual void set_main_caption(const std::string& caption) = 0;
  // A warning message box over the main window.
  virtual void show_warning(const std::string& /*text*/) {}
};

// Rows the main grid has when the window is loaded, title row included.
constexpr int kMainGridRows = 30;

struct ProgramContext {
  ProgramContext();

  // The executable's folder; relative names resolve there.
  std::string program_folder;
  // The password of the default database file (program configuration).
  std::string builtin_database_password;
  AttendanceDb attendance_db;
  GridModel main_grid;
  // The hidden title-row editor.
  GridModel header_grid;
  // Set by the main window for its lifetime.
  MainWindowHost* host = nullptr;

  // The program folder + "/" + name.
  std::string program_file(const std::string& name) const;
};

// True when a regular file is at the path.
bool file_exists(const std::string& path);

}  // namespace vn
