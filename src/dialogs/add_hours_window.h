// The hours-entry window: one date's hours for every employee of the sheet (less the excluded
// ones), for the ones selected in its list, or for one named employee.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/window.h"
#include "session/program_context.h"
#include "settings/main_settings.h"
#include "sheets/add_hours.h"

class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QResizeEvent;
class QTreeWidget;

namespace Ui {
class AddHoursWindow;
}

namespace vn {

// Back colours of the two name boxes (0x00BBGGRR): switched off, and in use.
constexpr int kNameBoxOffColour = 15989988;
constexpr int kNameBoxOnColour = 16777215;

class AddHoursWindow : public Window<QWidget> {
 public:
  // The hours go into the context's current sheet; the four remembered boxes live in the
  // context's settings file. reload_sheet runs when the window is destroyed, to show the whole
  // current sheet again.
  AddHoursWindow(ProgramContext& context, std::function<void()> reload_sheet);
  ~AddHoursWindow() override;

  void on_window_created() override { on_add_hours_created(); }
  void on_window_destroyed() override { on_add_hours_destroyed(); }

  void on_add_hours_created();
  void on_add_hours_resized();
  void on_add_hours_destroyed();
  void on_add_hours_regular_hours_box_changed();
  void on_add_hours_overtime_box_changed();
  void on_add_hours_pieces_box_changed();
  void on_add_hours_leave_box_changed();
  // Enter totals the time ranges into the duration box, in hours, and is swallowed; other keys
  // pass.
  bool on_add_hours_overtime_periods_box_key_down(int key_code, int shift);
  bool on_add_hours_leave_periods_box_key_down(int key_code, int shift);
  void on_add_hours_all_radio_clicked();
  void on_add_hours_selected_radio_clicked();
  void on_add_hours_named_radio_clicked();
  void on_add_hours_employee_list_clicked();
  void on_add_hours_add_button_clicked();
  void on_add_hours_modify_button_clicked();
  void on_add_hours_reset_button_clicked();
  void on_add_hours_close_button_clicked();

  // Mode 1 overwrites the records of the date; any other mode adds to them.
  void add_or_modify_attendance(int mode);

  // 1 while the created handler fills the boxes: their changes are not remembered then.
  std::int16_t add_hours_filling() const { return add_hours_filling_; }

  // "不再提醒" chosen in the add/modify confirmation and in the notice after adding. Each holds
  // for the rest of the run, in every hours window, and is not saved.
  static inline int skip_confirmation = 0;
  static inline int skip_added_notice = 0;

  QTreeWidget* employee_list = nullptr;
  QDateTimeEdit* date_picker = nullptr;
  QLineEdit* regular_hours_box = nullptr;
  QLineEdit* overtime_box = nullptr;
  QPlainTextEdit* overtime_periods_box = nullptr;
  QLineEdit* pieces_box = nullptr;
  QLineEdit* absence_box = nullptr;
  QLineEdit* late_box = nullptr;
  QLineEdit* leave_box = nullptr;
  QPlainTextEdit* leave_periods_box = nullptr;
  QGroupBox* target_group = nullptr;
  QRadioButton* all_radio = nullptr;
  QRadioButton* selected_radio = nullptr;
  QRadioButton* named_radio = nullptr;
  QLineEdit* excluded_box = nullptr;
  QLineEdit* named_employee_box = nullptr;
  QPushButton* add_button = nullptr;
  QPushButton* modify_button = nullptr;
  QPushButton* reset_button = nullptr;
  QPushButton* close_button = nullptr;
  QLabel* time_hint_label = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void remember(RememberedHoursBox which, const QLineEdit* box);
  void total_time_ranges(const QPlainTextEdit* periods, QLineEdit* duration);
  // The label beside a number box.
  const QLabel* box_label(std::string HoursBoxes::*box) const;

  std::unique_ptr<Ui::AddHoursWindow> ui_;
  ProgramContext& context_;
  std::function<void()> reload_sheet_;
  std::int16_t add_hours_filling_ = 0;
};

// A box's back colour as 0x00BBGGRR.
int back_colour(const QWidget* box);

}  // namespace vn
