// Asks for the database file, the name of the new sheet and the database password.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "session/program_context.h"

class QLineEdit;
class QPushButton;

namespace Ui {
class NewSheetWindow;
}

namespace vn {

// What the new-sheet window hands back: on "确定" with a name, the three boxes as typed. Any
// other way out leaves new_sheet_name empty.
struct NewSheetResult {
  std::string new_sheet_name;
  std::string new_sheet_database_path;
  std::string new_sheet_password;
};

// The window opens with the context's current database and the password remembered for it.
class NewSheetWindow : public Window<QDialog> {
 public:
  // The window writes its answer to result, which outlives it.
  NewSheetWindow(ProgramContext& context, NewSheetResult& result);
  ~NewSheetWindow() override;

  const NewSheetResult& result() const { return result_; }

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
  NewSheetResult& result_;
};

}  // namespace vn
