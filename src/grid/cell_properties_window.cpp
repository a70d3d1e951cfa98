#include "grid/cell_properties_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "grid/cell_properties.h"
#include "grid/colour_picker.h"
#include "platform/text/text.h"
#include "platform/ui/control_events.h"
#include "platform/ui/modal.h"
#include "ui_cell_properties_window.h"

namespace vn {

CellPropertiesWindow::CellPropertiesWindow(GridModel& grid)
    : ui_(std::make_unique<Ui::CellPropertiesWindow>()), grid_(grid) {
  ui_->setupUi(this);
  set_fixed_dialog_frame(this);
  background_colour_picker = ui_->颜色选择器1;
  text_colour_picker = ui_->颜色选择器2;
  font_size_combo = ui_->组合框1;
  bold_box = ui_->选择框1;
  italic_box = ui_->选择框2;
  underline_box = ui_->选择框3;
  strikeout_box = ui_->选择框4;
  close_button = ui_->按钮2;

  using W = CellPropertiesWindow;
  connect(background_colour_picker, &ColourPicker::colour_chosen, this,
          &W::on_cell_properties_background_colour_picker_changed);
  connect(text_colour_picker, &ColourPicker::colour_chosen, this,
          &W::on_cell_properties_text_colour_picker_changed);
  connect(font_size_combo, &QComboBox::activated, this,
          &W::on_cell_properties_font_size_combo_item_chosen);
  connect(font_size_combo, &QComboBox::editTextChanged, this,
          &W::on_cell_properties_font_size_combo_text_changed);
  set_click_handler(bold_box, [this](QWidget*) { on_cell_properties_bold_box_clicked(); });
  connect(close_button, &QPushButton::clicked, this, &W::on_cell_properties_close_button_clicked);
}

// Defined here because the header only forward-declares Ui::CellPropertiesWindow, and unique_ptr
// needs the complete type to delete it.
CellPropertiesWindow::~CellPropertiesWindow() = default;

void CellPropertiesWindow::on_cell_properties_created() {
  cell_props_range_ = grid_.selection();
  const int row = grid_.cursor_row();
  const int column = grid_.cursor_column();
  background_colour_picker->set_colour(grid_.cell_background_colour(row, column));
  text_colour_picker->set_colour(grid_.cell_text_colour(row, column));
  const StyleBoxes boxes = style_boxes(grid_.cell_font_style(row, column));
  if (boxes.bold) bold_box->setChecked(true);
  if (boxes.italic) italic_box->setChecked(true);
  if (boxes.underline) underline_box->setChecked(true);
  if (boxes.strikeout) strikeout_box->setChecked(true);
  {
    // Showing the cursor cell's size is not a change of the range's size.
    const QSignalBlocker quiet(font_size_combo);
    font_size_combo->setCurrentText(QString::number(grid_.cell_font_size(row, column)));
  }
  redirect_events(italic_box, bold_box);
  redirect_events(underline_box, bold_box);
  redirect_events(strikeout_box, bold_box);
}

void CellPropertiesWindow::on_cell_properties_background_colour_picker_changed() {
  const CellRange& r = cell_props_range_;
  grid_.set_background_colour(r.first_row, r.first_column, r.last_row, r.last_column,
                              background_colour_picker->colour());
}

void CellPropertiesWindow::on_cell_properties_text_colour_picker_changed() {
  const CellRange& r = cell_props_range_;
  grid_.set_text_colour(r.first_row, r.first_column, r.last_row, r.last_column,
                        text_colour_picker->colour());
}

void CellPropertiesWindow::on_cell_properties_font_size_combo_item_chosen() {
  const CellRange& r = cell_props_range_;
  grid_.set_font_size(r.first_row, r.first_column, r.last_row, r.last_column,
                      text_to_integer(font_size_combo->currentText().toStdString()));
}

// Runs on every edit of the text: typing 12 into an empty box applies size 1 and then 12. Picking
// a list item can arrive through both signals, with the same size each time.
void CellPropertiesWindow::on_cell_properties_font_size_combo_text_changed() {
  on_cell_properties_font_size_combo_item_chosen();
}

void CellPropertiesWindow::on_cell_properties_bold_box_clicked() {
  const CellRange& r = cell_props_range_;
  const int style = font_style_of({bold_box->isChecked(), italic_box->isChecked(),
                                   underline_box->isChecked(), strikeout_box->isChecked()});
  grid_.set_font_style(r.first_row, r.first_column, r.last_row, r.last_column, style);
}

void CellPropertiesWindow::on_cell_properties_close_button_clicked() { close(); }

void show_cell_properties_window(QWidget* owner, GridModel& grid) {
  // A cursor row of -1 means there is no cursor cell to fill the controls from, so the window is
  // not loaded.
  if (grid.cursor_row() == -1) {
    message_box(QStringLiteral("请选择要操作的单元格"));
    return;
  }
  load_window<CellPropertiesWindow>(owner, false, grid);
}

}  // namespace vn
