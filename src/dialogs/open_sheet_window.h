// Picks another sheet of the current database and shows it.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/ui/window.h"

class QComboBox;
class QPushButton;

namespace Ui {
class OpenSheetWindow;
}

namespace vn {

struct ProgramContext;

class OpenSheetWindow : public Window<QDialog> {
 public:
  explicit OpenSheetWindow(ProgramContext& context);
  // Defined in the .cpp file, where the Ui class is complete; unique_ptr cannot delete the
  // forward-declared type here.
  ~OpenSheetWindow() override;

  void on_window_created() override { on_open_sheet_created(); }

  void on_open_sheet_created();
  void on_open_sheet_open_button_clicked();

  QComboBox* sheet_combo = nullptr;
  QPushButton* open_button = nullptr;

 private:
  std::unique_ptr<Ui::OpenSheetWindow> ui_;
  // Held by reference, so the context must outlive the window.
  ProgramContext& context_;
};

}  // namespace vn
