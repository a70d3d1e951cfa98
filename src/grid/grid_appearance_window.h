// "表格外观": shows the main grid's appearance and changes it at once; "保存" keeps it in the
// settings file for the next start. Not modal.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "platform/gridctl/grid_model.h"
#include "platform/ui/window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class GridAppearanceWindow;
}

namespace vn {

class ColourPicker;

class GridAppearanceWindow : public Window<QWidget> {
 public:
  GridAppearanceWindow(GridModel& grid, std::string settings_path);
  ~GridAppearanceWindow() override;

  void on_window_created() override { on_grid_appearance_created(); }

  // Fills the controls from the grid, not from the settings file.
  void on_grid_appearance_created();
  void on_grid_appearance_text_colour_picker_changed();
  void on_grid_appearance_background_colour_picker_changed();
  void on_grid_appearance_header_colour_picker_changed();
  void on_grid_appearance_line_colour_picker_changed();
  void on_grid_appearance_line_width_box_changed();
  void on_grid_appearance_top_header_box_clicked();
  void on_grid_appearance_left_header_box_clicked();
  // Writes the controls' values, all seven keys, then closes.
  void on_grid_appearance_save_button_clicked();
  // Closes; what the controls changed in the grid stays for this run.
  void on_grid_appearance_cancel_button_clicked();

  ColourPicker* text_colour_picker = nullptr;
  ColourPicker* background_colour_picker = nullptr;
  ColourPicker* header_colour_picker = nullptr;
  ColourPicker* line_colour_picker = nullptr;
  QCheckBox* top_header_box = nullptr;
  QCheckBox* left_header_box = nullptr;
  QLineEdit* line_width_box = nullptr;
  QPushButton* save_button = nullptr;
  QPushButton* cancel_button = nullptr;

 private:
  std::unique_ptr<Ui::GridAppearanceWindow> ui_;
  GridModel& grid_;
  std::string settings_path_;
};

// The "表格外观" menu item: loads the window (not modal) or brings the open one to the front.
void show_grid_appearance_window(QWidget* owner, GridModel& grid, const std::string& settings_path);

}  // namespace vn
