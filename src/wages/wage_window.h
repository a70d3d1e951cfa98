// The wage window: pay rates and deductions, the period and the employee, and the button that
// computes the wages into the main grid.
#pragma once

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "platform/ui/window.h"
#include "settings/main_settings.h"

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
  struct RateBox {
    std::string WageRateTexts::*text;
    QLineEdit* box;
  };
  // Each rate box with the stored setting it shows.
  std::array<RateBox, 7> rate_boxes() const;

  std::unique_ptr<Ui::WageWindow> ui_;
  ProgramContext& context_;
};

}  // namespace vn
