// Asks for the database file, the name of the new sheet and the database password.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/ui/window.h"
#include "session/program_context.h"

class QLineEdit;
class QPushButton;

namespace Ui {
class NewSheetWindow;
}

namespace vn {

// Opens with the context's current database and the password remembered for it. On "确定" with a
// name: new_sheet_name, new_sheet_password and new_sheet_database_path hold the three boxes as
// typed. Any other way out leaves new_sheet_name empty.
class NewSheetWindow : public Window<QDialog> {
 public:
  explicit NewSheetWindow(ProgramContext& context);
  ~NewSheetWindow() override;

  void on_window_created() override { on_new_sheet_created(); }

  void on_new_sheet_created();
  void on_new_sheet_browse_button_clicked();
  void on_new_sheet_ok_button_clicked();
  void on_new_sheet_cancel_button_clicked();

  QLineEdit* path_box = nullptr;
  QPushButton* browse_button = nullptr;
  QLineEdit* table_name_box = nullptr;
  QLineEdit* password_box = nullptr;
  QPushButton* ok_button = nullptr;
  QPushButton* cancel_button = nullptr;

 private:
  std::unique_ptr<Ui::NewSheetWindow> ui_;
  ProgramContext& context_;
};

}  // namespace vn
