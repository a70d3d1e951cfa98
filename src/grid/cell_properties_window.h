// "选中单元格属性": colours, font size and font style of the cells selected in the main grid when
// the window opened. Every change applies at once; nothing is saved. Not modal.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/gridctl/grid_model.h"
#include "platform/ui/window.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace Ui {
class CellPropertiesWindow;
}

namespace vn {

class ColourPicker;

class CellPropertiesWindow : public Window<QWidget> {
 public:
  explicit CellPropertiesWindow(GridModel& grid);
  ~CellPropertiesWindow() override;

  void on_window_created() override { on_cell_properties_created(); }

  // Stores the selected range and shows the cursor cell's format. Filling the controls
  // applies nothing to the range.
  void on_cell_properties_created();
  void on_cell_properties_background_colour_picker_changed();
  void on_cell_properties_text_colour_picker_changed();
  void on_cell_properties_font_size_combo_item_chosen();
  void on_cell_properties_font_size_combo_text_changed();
  // Any of the four style boxes: the range gets exactly the style the boxes show.
  void on_cell_properties_bold_box_clicked();
  void on_cell_properties_close_button_clicked();

  // The grid's selection when the window opened (all -1 without one): every change applies to it.
  const CellRange& cell_props_range() const { return cell_props_range_; }
  void set_cell_props_range(const CellRange& range) { cell_props_range_ = range; }

  ColourPicker* background_colour_picker = nullptr;
  ColourPicker* text_colour_picker = nullptr;
  QComboBox* font_size_combo = nullptr;
  QCheckBox* bold_box = nullptr;
  QCheckBox* italic_box = nullptr;
  QCheckBox* underline_box = nullptr;
  QCheckBox* strikeout_box = nullptr;
  QPushButton* close_button = nullptr;

 private:
  std::unique_ptr<Ui::CellPropertiesWindow> ui_;
  GridModel& grid_;
  CellRange cell_props_range_;
};

// The "单元格属性" menu item: without a cursor cell it shows "请选择要操作的单元格"; otherwise it
// loads the window (not modal) or brings the open one to the front.
void show_cell_properties_window(QWidget* owner, GridModel& grid);

}  // namespace vn
