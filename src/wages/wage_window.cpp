/*
 * Loads the stored rate texts into the boxes when the window is created, turns them into a
 * WageRequest when the compute button is clicked, and stores them again when the window is
 * destroyed. Loading and storing both walk the table from rate_boxes(), which pairs each box with
 * its setting, so the two cannot drift apart. The compute handler instead reads the boxes one by
 * one as numbers and leaves the calculation and the grid to compute_wages.
 */
#include "wages/wage_window.h"

#include <string>

#include "platform/text/clock.h"
#include "platform/text/text.h"
#include "platform/ui/date_combos.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/modal.h"
#include "session/program_context.h"
#include "ui_wage_window.h"
#include "wages/wage_computation.h"

namespace vn {
namespace {

// An empty box counts as 0, which means no rate.
double number_of(const QLineEdit* box) { return text_to_number(text_of(box)); }

}  // namespace

WageWindow::WageWindow(ProgramContext& context)
    : ui_(std::make_unique<Ui::WageWindow>()), context_(context) {
  ui_->setupUi(this);
  set_fixed_dialog_frame(this);
  year_combo = ui_->组合框_年;
  month_combo = ui_->组合框_月;
  day_combo = ui_->组合框_日;
  employee_combo = ui_->组合框_员工;
  regular_rate_box = ui_->编辑框_正班;
  overtime_rate_box = ui_->编辑框_加班;
  piece_unit_box = ui_->编辑框_件单位;
  piece_price_box = ui_->编辑框_计件;
  absence_deduction_box = ui_->编辑框_旷工;
  late_deduction_box = ui_->编辑框_迟到;
  leave_deduction_box = ui_->编辑框_请假;
  compute_button = ui_->按钮1;
  close_button = ui_->按钮2;
  fill_date_combos(year_combo, month_combo, day_combo);
  // rate_boxes() copies the box pointers, so it can be used only after the assignments above.
  for (const RateBox& rate : rate_boxes()) set_edit_mode(rate.box, EditMode::double_number);
  connect(compute_button, &QPushButton::clicked, this, &WageWindow::on_wage_compute_button_clicked);
  connect(close_button, &QPushButton::clicked, this, &WageWindow::on_wage_close_button_clicked);
}

// Defined here because the header only forward-declares Ui::WageWindow, and unique_ptr needs the
// complete type to delete it.
WageWindow::~WageWindow() = default;

std::array<WageWindow::RateBox, 7> WageWindow::rate_boxes() const {
  return {{{&WageRateTexts::regular_rate, regular_rate_box},
           {&WageRateTexts::overtime_rate, overtime_rate_box},
           {&WageRateTexts::piece_price, piece_price_box},
           {&WageRateTexts::piece_unit, piece_unit_box},
           {&WageRateTexts::late_deduction, late_deduction_box},
           {&WageRateTexts::absence_deduction, absence_deduction_box},
           {&WageRateTexts::leave_deduction, leave_deduction_box}}};
}

void WageWindow::on_wage_created() {
  const WageRateTexts stored = read_wage_rates(context_.settings_path);
  for (const RateBox& rate : rate_boxes())
    rate.box->setText(QString::fromStdString(stored.*rate.text));
  const DateTimeParts today = clock_now();
  year_combo->setEditText(QString::number(today.year));
  // The previous month, but January stays January of this year.
  month_combo->setEditText(QString::number(today.month > 1 ? today.month - 1 : today.month));
  // An empty day leaves the day out of the condition, so the period is the whole month.
  day_combo->setEditText(QString());
  employee_combo->setEditText(QString::fromUtf8(kAllEmployees.data(), kAllEmployees.size()));
}

void WageWindow::on_wage_destroyed() {
  // The texts are kept as typed, not as numbers, and whether or not wages were computed.
  WageRateTexts typed;
  for (const RateBox& rate : rate_boxes()) typed.*rate.text = text_of(rate.box);
  // A rate that cannot be written is simply not kept.
  write_wage_rates(context_.settings_path, typed);
}

void WageWindow::on_wage_compute_button_clicked() {
  WageRequest request;
  request.employee = text_of(employee_combo);
  request.year = text_of(year_combo);
  request.month = text_of(month_combo);
  request.day = text_of(day_combo);
  WageRates& rates = request.rates;
  rates.regular_rate = number_of(regular_rate_box);
  rates.overtime_rate = number_of(overtime_rate_box);
  rates.absence_deduction = number_of(absence_deduction_box);
  rates.late_deduction = number_of(late_deduction_box);
  rates.leave_deduction = number_of(leave_deduction_box);
  rates.piece_unit = number_of(piece_unit_box);
  rates.piece_price = number_of(piece_price_box);
  // Checked before compute_wages, which would write the infinity into the grid: price 0.5 with
  // unit 0 stops here, while price 0 with unit 0 goes on because the unit is then unused.
  if (piece_unit_missing(rates)) {
    message_box(QStringLiteral("计件单位不能为空或0，请在“每…件”中填写件数。"), QString(),
                kIconWarning);
    return;
  }
  if (!compute_wages(context_, request)) message_box(QStringLiteral("没有可计算的信息"));
}

void WageWindow::on_wage_close_button_clicked() { close(); }

}  // namespace vn
