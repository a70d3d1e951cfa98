#include "dialogs/delete_records_window.h"

#include <QComboBox>
#include <QPushButton>

#include "platform/text/clock.h"
#include "platform/ui/date_combos.h"
#include "sheets/record_commands.h"
#include "ui_delete_records_window.h"

namespace vn {

DeleteRecordsWindow::DeleteRecordsWindow(ProgramContext& context)
    : ui_(std::make_unique<Ui::DeleteRecordsWindow>()), context_(context) {
  ui_->setupUi(this);
  // A fixed border with a narrow title bar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(size());
  name_combo = ui_->组合框_姓名;
  year_combo = ui_->组合框_年;
  month_combo = ui_->组合框_月;
  day_combo = ui_->组合框_日;
  delete_button = ui_->按钮_删除;

  // The list holds just this empty item, so a name has to be typed.
  name_combo->addItem(QString());
  name_combo->setInsertPolicy(QComboBox::NoInsert);
  fill_date_combos(year_combo, month_combo, day_combo);
  connect(delete_button, &QPushButton::clicked, this,
          &DeleteRecordsWindow::on_delete_records_delete_button_clicked);
}

DeleteRecordsWindow::~DeleteRecordsWindow() = default;

void DeleteRecordsWindow::on_delete_records_created() {
  // Only the year is preset. The combo is editable, so a year outside its list, such as 2020,
  // still appears; month and day stay on their empty items.
  year_combo->setCurrentText(QString::number(clock_now().year));
}

void DeleteRecordsWindow::on_delete_records_delete_button_clicked() {
  delete_specified_records(
      context_,
      {name_combo->currentText().toStdString(), year_combo->currentText().toStdString(),
       month_combo->currentText().toStdString(), day_combo->currentText().toStdString()},
      prompts_);
}

}  // namespace vn
