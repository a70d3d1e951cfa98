#include "dialogs/add_record_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text/clock.h"
#include "platform/ui/control_events.h"
#include "platform/ui/date_combos.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/skin_roles.h"
#include "session/program_context.h"
#include "sheets/record_texts.h"
#include "ui_add_record_window.h"

namespace vn {
namespace {

constexpr int kNameBytes = 20;
constexpr int kNumberBoxBytes = 12;
constexpr int kEnterKey = 13;

}  // namespace

AddRecordWindow::AddRecordWindow(ProgramContext& context)
    : ui_(std::make_unique<Ui::AddRecordWindow>()), context_(context) {
  ui_->setupUi(this);
  set_fixed_dialog_frame(this);
  set_label_role(ui_->标签_必填, "mark", QColor(255, 0, 0));
  name_box = ui_->编辑框_姓名;
  year_combo = ui_->组合框_年;
  month_combo = ui_->组合框_月;
  day_combo = ui_->组合框_日;
  regular_hours_box = ui_->编辑框_正班工时;
  overtime_box = ui_->编辑框_加班工时;
  pieces_box = ui_->编辑框_件数;
  absence_box = ui_->编辑框_旷工天数;
  late_box = ui_->编辑框_迟到分钟;
  leave_box = ui_->编辑框_请假天数;
  add_button = ui_->按钮_添加;
  close_button = ui_->按钮_关闭;

  fill_date_combos(year_combo, month_combo, day_combo);
  set_byte_limit(name_box, kNameBytes);
  for (QLineEdit* box :
       {regular_hours_box, overtime_box, pieces_box, absence_box, late_box, leave_box})
    set_byte_limit(box, kNumberBoxBytes);

  set_key_up_handler(name_box,
                     [this](int key, int shift) { on_add_record_name_box_key_up(key, shift); });
  connect(add_button, &QPushButton::clicked, this,
          &AddRecordWindow::on_add_record_add_button_clicked);
  connect(close_button, &QPushButton::clicked, this,
          &AddRecordWindow::on_add_record_close_button_clicked);
}

// Needs the complete Ui::AddRecordWindow, which the header only declares.
AddRecordWindow::~AddRecordWindow() = default;

// Relies on the constructor having filled the combos. The numbers carry no leading zeros, so May
// is "5" and not "05".
void AddRecordWindow::on_add_record_created() {
  const DateTimeParts today = clock_now();
  year_combo->setCurrentText(QString::number(today.year));
  month_combo->setCurrentText(QString::number(today.month));
  day_combo->setCurrentText(QString::number(today.day));
  // The pieces and leave boxes are not routed, so Enter does not add the record from there.
  for (QLineEdit* box : {regular_hours_box, overtime_box, absence_box, late_box})
    redirect_events(box, name_box);
}

void AddRecordWindow::on_add_record_name_box_key_up(int key_code, int /*shift*/) {
  if (key_code == kEnterKey) on_add_record_add_button_clicked();
}

void AddRecordWindow::on_add_record_add_button_clicked() {
  // Blanks alone are no name.
  if (trim_name_blanks(text_of(name_box)).empty()) {
    message_box(QStringLiteral("请输入员工姓名"), QString(), kIconWarning);
    return;
  }
  RecordValues values;
  values.name = text_of(name_box);
  values.regular_hours = text_of(regular_hours_box);
  values.overtime_duration = text_of(overtime_box);
  values.piece_count = text_of(pieces_box);
  values.absence_days = text_of(absence_box);
  values.late_minutes = text_of(late_box);
  values.leave_duration = text_of(leave_box);
  values.year = text_of(year_combo);
  values.month = text_of(month_combo);
  values.day = text_of(day_combo);
  if (!insert_attendance_record(context_, values, prompts_)) return;
  // Ready for the next employee; the other boxes keep their values.
  name_box->setFocus(Qt::OtherFocusReason);
  name_box->selectAll();
}

void AddRecordWindow::on_add_record_close_button_clicked() { close(); }

}  // namespace vn
