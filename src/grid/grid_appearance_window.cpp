/*
 * Ties a set of dialog controls to a live grid and to a settings file. The controls are first
 * filled from the grid; after that each change goes straight into the grid through its own
 * handler, so the grid itself is the preview. Saving takes the values from the controls and writes
 * them under the settings path, while cancelling only closes and undoes nothing.
 */
#include "grid/grid_appearance_window.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "grid/colour_picker.h"
#include "grid/grid_appearance.h"
#include "platform/text/text.h"
#include "ui_grid_appearance_window.h"

namespace vn {

// The grid is held by reference and must outlive the window, since every handler writes to it.
GridAppearanceWindow::GridAppearanceWindow(GridModel& grid, std::string settings_path)
    : ui_(std::make_unique<Ui::GridAppearanceWindow>()),
      grid_(grid),
      settings_path_(std::move(settings_path)) {
  // setupUi creates the widgets, so the pointers below can only be taken after it.
  ui_->setupUi(this);
  set_fixed_dialog_frame(this);
  text_colour_picker = ui_->颜色_字颜色;
  background_colour_picker = ui_->颜色_背景;
  header_colour_picker = ui_->颜色_表头色;
  line_colour_picker = ui_->颜色_线色;
  top_header_box = ui_->选择框1;
  left_header_box = ui_->选择框2;
  line_width_box = ui_->编辑框1;
  save_button = ui_->按钮1;
  cancel_button = ui_->按钮2;

  using W = GridAppearanceWindow;
  connect(text_colour_picker, &ColourPicker::colour_chosen, this,
          &W::on_grid_appearance_text_colour_picker_changed);
  connect(background_colour_picker, &ColourPicker::colour_chosen, this,
          &W::on_grid_appearance_background_colour_picker_changed);
  connect(header_colour_picker, &ColourPicker::colour_chosen, this,
          &W::on_grid_appearance_header_colour_picker_changed);
  connect(line_colour_picker, &ColourPicker::colour_chosen, this,
          &W::on_grid_appearance_line_colour_picker_changed);
  // Text set from code counts as a change too, as typing does.
  connect(line_width_box, &QLineEdit::textChanged, this,
          &W::on_grid_appearance_line_width_box_changed);
  connect(top_header_box, &QCheckBox::clicked, this, &W::on_grid_appearance_top_header_box_clicked);
  connect(left_header_box, &QCheckBox::clicked, this,
          &W::on_grid_appearance_left_header_box_clicked);
  connect(save_button, &QPushButton::clicked, this, &W::on_grid_appearance_save_button_clicked);
  connect(cancel_button, &QPushButton::clicked, this, &W::on_grid_appearance_cancel_button_clicked);
}

// Defined here, where ui_grid_appearance_window.h is included, because unique_ptr needs the
// complete Ui type to delete it.
GridAppearanceWindow::~GridAppearanceWindow() = default;

void GridAppearanceWindow::on_grid_appearance_created() {
  header_colour_picker->set_colour(grid_.title_background_colour());
  background_colour_picker->set_colour(grid_.background_colour());
  text_colour_picker->set_colour(grid_.text_colour());
  line_colour_picker->set_colour(grid_.line_colour());
  // The connections already exist at this point, so setting a different text runs the width
  // handler, which hands the grid back its own width.
  line_width_box->setText(QString::number(grid_.line_width()));
  // setChecked does not emit clicked, so filling the boxes leaves the grid alone: a grid with 2
  // fixed rows keeps both until the user clicks.
  if (grid_.fixed_rows() > 0) top_header_box->setChecked(true);
  if (grid_.fixed_columns() > 0) left_header_box->setChecked(true);
}

void GridAppearanceWindow::on_grid_appearance_text_colour_picker_changed() {
  grid_.set_text_colour(text_colour_picker->colour());
}

void GridAppearanceWindow::on_grid_appearance_background_colour_picker_changed() {
  grid_.set_background_colour(background_colour_picker->colour());
}

void GridAppearanceWindow::on_grid_appearance_header_colour_picker_changed() {
  grid_.set_title_background_colour(header_colour_picker->colour());
}

void GridAppearanceWindow::on_grid_appearance_line_colour_picker_changed() {
  grid_.set_line_colour(line_colour_picker->colour());
}

// Runs on each edit, not when editing ends: typing 12 sets the width to 1 and then to 12.
void GridAppearanceWindow::on_grid_appearance_line_width_box_changed() {
  grid_.set_line_width(text_to_integer(line_width_box->text().toStdString()));
}

// The box knows only one title row or none, so a click sets the count to exactly 1 or 0, whatever
// it was before.
void GridAppearanceWindow::on_grid_appearance_top_header_box_clicked() {
  grid_.set_fixed_rows(top_header_box->isChecked() ? 1 : 0);
}

void GridAppearanceWindow::on_grid_appearance_left_header_box_clicked() {
  grid_.set_fixed_columns(left_header_box->isChecked() ? 1 : 0);
}

// Collects from the controls rather than the grid, so the line width is stored as the text in the
// box and not as the integer the grid received.
void GridAppearanceWindow::on_grid_appearance_save_button_clicked() {
  GridAppearance appearance;
  appearance.line_colour = line_colour_picker->colour();
  appearance.header_colour = header_colour_picker->colour();
  appearance.background_colour = background_colour_picker->colour();
  appearance.text_colour = text_colour_picker->colour();
  appearance.show_top_header = top_header_box->isChecked();
  appearance.show_left_header = left_header_box->isChecked();
  appearance.line_width = line_width_box->text().toStdString();
  // A failed write is not reported: the setting is simply not kept.
  save_grid_appearance(settings_path_, appearance);
  close();
}

void GridAppearanceWindow::on_grid_appearance_cancel_button_clicked() { close(); }

void show_grid_appearance_window(QWidget* owner, GridModel& grid,
                                 const std::string& settings_path) {
  load_window<GridAppearanceWindow>(owner, false, grid, settings_path);
}

}  // namespace vn
