/*
 * Offers the names found in the current sheet and today's year and month as a starting filter,
 * then passes the four boxes as text to run_attendance_query. That function builds the condition
 * and fills the main grid, so nothing is checked here. The window stays open after a run, ready
 * for another filter.
 */
#include "dialogs/query_window.h"

#include <string>

#include "platform/text/clock.h"
#include "platform/ui/date_combos.h"
#include "session/program_context.h"
#include "sheets/sheet_query.h"
#include "ui_query_window.h"

namespace vn {

QueryWindow::QueryWindow(ProgramContext& context)
    : ui_(std::make_unique<Ui::QueryWindow>()), context_(context) {
  ui_->setupUi(this);
  // A narrow title bar with only the close button.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  name_combo = ui_->姓名框;
  year_combo = ui_->组合框_年;
  month_combo = ui_->组合框_月;
  day_combo = ui_->组合框_日;
  run_button = ui_->按钮1;
  fill_date_combos(year_combo, month_combo, day_combo);
  connect(run_button, &QPushButton::clicked, this, &QueryWindow::on_query_run_button_clicked);
}

QueryWindow::~QueryWindow() = default;

void QueryWindow::on_query_created() {
  const auto names = query_name_items(context_.attendance_db, context_.sheet.current_table());
  // One entry is added per record, so a name with three records is listed three times.
  for (const std::string& name : names) name_combo->addItem(QString::fromStdString(name));
  if (!names.empty()) name_combo->setCurrentIndex(1);
  const DateTimeParts today = clock_now();
  year_combo->setEditText(QString::number(today.year));
  month_combo->setEditText(QString::number(today.month));
}

void QueryWindow::on_query_run_button_clicked() {
  QueryBoxes boxes;
  boxes.name = name_combo->currentText().toStdString();
  boxes.year = year_combo->currentText().toStdString();
  boxes.month = month_combo->currentText().toStdString();
  boxes.day = day_combo->currentText().toStdString();
  // An empty box adds no condition: year 2024 and month 5 with the other two empty select that
  // whole month for all names.
  run_attendance_query(context_, boxes);
}

}  // namespace vn
