// The wage window: pay rates and deductions, the period and the employee, and the button that
// computes the wages into the main grid.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string_view>

#include "platform/ui/window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Ui {
class WageWindow;
}

namespace vn {

struct ProgramContext;

class WageWindow : public Window<QDialog> {
 public:
  explicit WageWindow(ProgramContext& context);
  ~WageWindow() override;

  void on_window_created() override { on_wage_created(); }
  void on_window_destroyed() override { on_wage_destroyed(); }

  void on_wage_created();
  void on_wage_destroyed();
  void on_wage_compute_button_clicked();
  void on_wage_close_button_clicked();

  QComboBox* year_combo = nullptr;
  QComboBox* month_combo = nullptr;
  QComboBox* day_combo = nullptr;
  QComboBox* employee_combo = nullptr;
  QLineEdit* regular_rate_box = nullptr;
  QLineEdit* overtime_rate_box = nullptr;
  QLineEdit* piece_unit_box = nullptr;
  QLineEdit* piece_price_box = nullptr;
  QLineEdit* absence_deduction_box = nullptr;
  QLineEdit* late_deduction_box = nullptr;
  QLineEdit* leave_deduction_box = nullptr;
  QPushButton* compute_button = nullptr;
  QPushButton* close_button = nullptr;

 private:
  struct RateSetting {
    std::string_view key;
    std::string_view default_value;
    QLineEdit* box;
  };
  // In the order the settings are read.
  std::array<RateSetting, 7> rate_settings() const;

  std::unique_ptr<Ui::WageWindow> ui_;
  ProgramContext& context_;
};

}  // namespace vn
