// "添加员工考勤信息": one employee's attendance record typed in and added to the current sheet.
// Not modal; it stays open for the next employee.
#pragma once

#include <QWidget>
#include <memory>

#include "dialogs/modal_prompts.h"
#include "platform/ui/window.h"
#include "sheets/record_commands.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class AddRecordWindow;
}

namespace vn {

struct ProgramContext;

class AddRecordWindow : public Window<QWidget> {
 public:
  explicit AddRecordWindow(ProgramContext& context);
  ~AddRecordWindow() override;

  void on_window_created() override { on_add_record_created(); }

  void on_add_record_created();
  void on_add_record_add_button_clicked();
  // Enter (13) adds the record; the four number boxes routed here share it.
  void on_add_record_name_box_key_up(int key_code, int shift);
  void on_add_record_close_button_clicked();

  QLineEdit* name_box = nullptr;
  QComboBox* year_combo = nullptr;
  QComboBox* month_combo = nullptr;
  QComboBox* day_combo = nullptr;
  QLineEdit* regular_hours_box = nullptr;
  QLineEdit* overtime_box = nullptr;
  QLineEdit* pieces_box = nullptr;
  QLineEdit* absence_box = nullptr;
  QLineEdit* late_box = nullptr;
  QLineEdit* leave_box = nullptr;
  QPushButton* add_button = nullptr;
  QPushButton* close_button = nullptr;

 private:
  std::unique_ptr<Ui::AddRecordWindow> ui_;
  ProgramContext& context_;
  ModalPrompts prompts_{this};
};

}  // namespace vn
