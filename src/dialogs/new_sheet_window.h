// Asks for the database file, the name of the new sheet and the database password.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/window.h"
#include "session/program_context.h"

class QLineEdit;
class QPushButton;

namespace Ui {
class NewSheetWindow;
}

namespace vn {

// What the new-sheet window hands back on "确定" with a name: the three boxes as typed.
struct NewSheetAnswer {
  std::string new_sheet_name;  // never empty
  std::string new_sheet_database_path;
  std::string new_sheet_password;
};

// Asks for the new sheet in the new-sheet window, modal over owner. No answer when the user left
// the window without confirming a name (or one was open already).
std::optional<NewSheetAnswer> ask_new_sheet(QWidget* owner, ProgramContext& context);

// The window opens with the context's current database and the password remembered for it.
class NewSheetWindow : public Window<QDialog> {
 public:
  // "确定" with a name hands the answer to confirmed (when given).
  explicit NewSheetWindow(ProgramContext& context,
                          std::function<void(const NewSheetAnswer&)> confirmed = {});
  ~NewSheetWindow() override;

  // The answer so far: none until "确定" with a name.
  const std::optional<NewSheetAnswer>& answer() const { return answer_; }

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
  std::function<void(const NewSheetAnswer&)> confirmed_;
  std::optional<NewSheetAnswer> answer_;
};

}  // namespace vn
