// Filters the current sheet by name and date into the main grid, with a totals row.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/ui/window.h"

class QComboBox;
class QPushButton;

namespace Ui {
class QueryWindow;
}

namespace vn {

struct ProgramContext;

class QueryWindow : public Window<QDialog> {
 public:
  explicit QueryWindow(ProgramContext& context);
  ~QueryWindow() override;

  void on_window_created() override { on_query_created(); }
  // The main window sets its position before loading it.
  WindowPlacement placement() const override { return WindowPlacement::designed; }

  void on_query_created();
  void on_query_run_button_clicked();

  QComboBox* name_combo = nullptr;
  QComboBox* year_combo = nullptr;
  QComboBox* month_combo = nullptr;
  QComboBox* day_combo = nullptr;
  QPushButton* run_button = nullptr;

 private:
  std::unique_ptr<Ui::QueryWindow> ui_;
  ProgramContext& context_;
};

}  // namespace vn
