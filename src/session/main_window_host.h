// The main window as the window-free routines see it: its width, its caption and the free-table
// edits it would lose. Qt-free; the main window implements it and sets ProgramContext::host.
#pragma once

#include <string>

namespace vn {

class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  // Outer width of the main window, in pixels.
  virtual int main_window_width() const = 0;
  virtual void set_main_window_width(int width) = 0;
  virtual void set_main_caption(const std::string& caption) = 0;
  // Before the main grid is replaced: asks what becomes of free-table edits not saved yet and
  // saves them when told to. false when the user chose to keep them on screen.
  virtual bool settle_free_table_edits() { return true; }
};

}  // namespace vn
