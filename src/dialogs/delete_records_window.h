// "删除指定记录": deletes the records of the current sheet that match a name and date parts.
// Not modal.
#pragma once

#include <QWidget>
#include <memory>

#include "dialogs/modal_prompts.h"
#include "platform/ui/window.h"

class QComboBox;
class QPushButton;

namespace Ui {
class DeleteRecordsWindow;
}

namespace vn {

struct ProgramContext;

class DeleteRecordsWindow : public Window<QWidget> {
 public:
  explicit DeleteRecordsWindow(ProgramContext& context);
  ~DeleteRecordsWindow() override;

  void on_window_created() override { on_delete_records_created(); }

  void on_delete_records_created();
  // No confirmation: with every box empty the whole sheet goes.
  void on_delete_records_delete_button_clicked();

  QComboBox* name_combo = nullptr;
  QComboBox* year_combo = nullptr;
  QComboBox* month_combo = nullptr;
  QComboBox* day_combo = nullptr;
  QPushButton* delete_button = nullptr;

 private:
  std::unique_ptr<Ui::DeleteRecordsWindow> ui_;
  ProgramContext& context_;
  ModalPrompts prompts_{this};
};

}  // namespace vn
