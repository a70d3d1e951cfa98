#include "dialogs/add_hours_window.h"

#include <QColor>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <vector>

#include "dialogs/choice_box_window.h"
#include "platform/text/text.h"
#include "platform/ui/control_events.h"
#include "platform/ui/date_box.h"
#include "platform/ui/edit_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/modal.h"
#include "sheets/add_hours.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_query.h"
#include "sheets/time_ranges.h"
#include "ui_add_hours_window.h"

namespace vn {
namespace {

constexpr int kEnterKey = 13;
constexpr int kNumberBoxBytes = 12;
constexpr int kTimeRangesBytes = 100;

// Red sits in the low byte, the reverse of the usual RGB order: 15989988 is 0xF3FCE4 and becomes
// red 228, green 252, blue 243. The palette is copied, changed and put back, so the other colour
// roles stay as they are.
void set_back_colour(QWidget* box, int colour) {
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base,
                   QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  box->setPalette(palette);
}

// The enabled state and the colour change together, so the colour shows which box will be read.
void switch_name_box(QLineEdit* box, bool in_use) {
  box->setEnabled(in_use);
  set_back_colour(box, in_use ? kNameBoxOnColour : kNameBoxOffColour);
}

// The texts come out in the order of the indexes; ascending indexes give the list order that
// HoursRequest asks for.
std::vector<std::string> item_texts(const QTreeWidget* list, const std::vector<int>& indexes) {
  std::vector<std::string> out;
  for (int i : indexes) out.push_back(list_view_text(list, i).toStdString());
  return out;
}

// Whether the list already has the employee, under this or another spelling of the same name.
bool list_holds(const QTreeWidget* list, const std::string& name) {
  const std::string key = employee_key(name);
  for (int i = 0; i < list_view_count(list); ++i)
    if (employee_key(list_view_text(list, i).toStdString()) == key) return true;
  return false;
}

// The text of a box's label without its colon: how a failure names the box.
QString label_name(const QLabel* label) {
  QString text = label->text();
  if (text.endsWith(QStringLiteral("："))) text.chop(1);
  return text;
}

}  // namespace

// The inverse of set_back_colour: red 228, green 252 and blue 243 give 15989988 again.
int back_colour(const QWidget* box) {
  const QColor c = box->palette().color(QPalette::Base);
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

AddHoursWindow::AddHoursWindow(ProgramContext& context, std::function<void()> reload_sheet)
    : ui_(std::make_unique<Ui::AddHoursWindow>()),
      context_(context),
      reload_sheet_(std::move(reload_sheet)) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  employee_list = ui_->超级列表框1;
  date_picker = ui_->日期框1;
  regular_hours_box = ui_->正班框;
  overtime_box = ui_->加班框;
  overtime_periods_box = ui_->加班时间框;
  pieces_box = ui_->计件框;
  absence_box = ui_->旷工框;
  late_box = ui_->迟到框;
  leave_box = ui_->请假时长框;
  leave_periods_box = ui_->请假时间框;
  target_group = ui_->分组框1;
  all_radio = ui_->单选框_所有;
  selected_radio = ui_->单选框_选中人员;
  named_radio = ui_->单选框_指定;
  excluded_box = ui_->编辑框_排除;
  named_employee_box = ui_->编辑框_指定员工;
  add_button = ui_->按钮_添加;
  modify_button = ui_->按钮_修改;
  reset_button = ui_->按钮1;
  close_button = ui_->按钮2;
  time_hint_label = ui_->标签12;

  // The one column keeps its own width instead of stretching over the list.
  employee_list->header()->setStretchLastSection(false);
  employee_list->header()->resizeSection(0, 100);
  show_current_date_time(date_picker);
  set_edit_mode(regular_hours_box, EditMode::double_number);
  for (QLineEdit* box : {overtime_box, pieces_box, absence_box, late_box, leave_box})
    set_edit_mode(box, EditMode::decimal);
  for (QLineEdit* box : {regular_hours_box, overtime_box, pieces_box})
    set_byte_limit(box, kNumberBoxBytes);
  set_byte_limit(overtime_periods_box, kTimeRangesBytes);
  set_byte_limit(leave_periods_box, kTimeRangesBytes);
  switch_name_box(excluded_box, true);
  switch_name_box(named_employee_box, false);

  connect(regular_hours_box, &QLineEdit::textChanged, this,
          &AddHoursWindow::on_add_hours_regular_hours_box_changed);
  connect(overtime_box, &QLineEdit::textChanged, this,
          &AddHoursWindow::on_add_hours_overtime_box_changed);
  connect(pieces_box, &QLineEdit::textChanged, this,
          &AddHoursWindow::on_add_hours_pieces_box_changed);
  connect(leave_box, &QLineEdit::textChanged, this,
          &AddHoursWindow::on_add_hours_leave_box_changed);
  set_key_down_handler(overtime_periods_box, [this](int key, int shift) {
    return on_add_hours_overtime_periods_box_key_down(key, shift);
  });
  set_key_down_handler(leave_periods_box, [this](int key, int shift) {
    return on_add_hours_leave_periods_box_key_down(key, shift);
  });
  connect(all_radio, &QRadioButton::clicked, this, &AddHoursWindow::on_add_hours_all_radio_clicked);
  connect(selected_radio, &QRadioButton::clicked, this,
          &AddHoursWindow::on_add_hours_selected_radio_clicked);
  connect(named_radio, &QRadioButton::clicked, this,
          &AddHoursWindow::on_add_hours_named_radio_clicked);
  connect(employee_list, &QTreeWidget::itemClicked, this,
          &AddHoursWindow::on_add_hours_employee_list_clicked);
  connect(add_button, &QPushButton::clicked, this,
          &AddHoursWindow::on_add_hours_add_button_clicked);
  connect(modify_button, &QPushButton::clicked, this,
          &AddHoursWindow::on_add_hours_modify_button_clicked);
  connect(reset_button, &QPushButton::clicked, this,
          &AddHoursWindow::on_add_hours_reset_button_clicked);
  connect(close_button, &QPushButton::clicked, this,
          &AddHoursWindow::on_add_hours_close_button_clicked);
}

// Defined here because the header only declares Ui::AddHoursWindow, and unique_ptr needs the
// complete type to delete it.
AddHoursWindow::~AddHoursWindow() = default;

void AddHoursWindow::on_add_hours_created() {
  add_hours_filling_ = 1;
  // In record order: each employee stands where its first record does.
  const std::vector<std::string> names =
      query_name_items(context_.attendance_db, context_.sheet.current_table());
  for (const std::string& name : distinct_employees(names))
    list_view_append(employee_list, QString::fromStdString(name));

  auto remembered = [&](RememberedHoursBox which) {
    return QString::fromStdString(read_hours_box(context_.settings_path, which));
  };
  regular_hours_box->setText(remembered(RememberedHoursBox::regular_hours));
  overtime_box->setText(remembered(RememberedHoursBox::overtime_hours));
  pieces_box->setText(remembered(RememberedHoursBox::pieces));
  leave_box->setText(remembered(RememberedHoursBox::leave_hours));
  add_hours_filling_ = 0;
}

void AddHoursWindow::on_add_hours_resized() {
  employee_list->resize(employee_list->width(), height() - 5);
}

// The callback may be empty, and calling an empty std::function throws.
void AddHoursWindow::on_add_hours_destroyed() {
  if (reload_sheet_) reload_sheet_();
}

void AddHoursWindow::remember(RememberedHoursBox which, const QLineEdit* box) {
  if (add_hours_filling_ != 0) return;
  // A setting that cannot be written is simply not kept.
  write_hours_box(context_.settings_path, which, text_of(box));
}

void AddHoursWindow::on_add_hours_regular_hours_box_changed() {
  remember(RememberedHoursBox::regular_hours, regular_hours_box);
}
void AddHoursWindow::on_add_hours_overtime_box_changed() {
  remember(RememberedHoursBox::overtime_hours, overtime_box);
}
void AddHoursWindow::on_add_hours_pieces_box_changed() {
  remember(RememberedHoursBox::pieces, pieces_box);
}
void AddHoursWindow::on_add_hours_leave_box_changed() {
  remember(RememberedHoursBox::leave_hours, leave_box);
}

void AddHoursWindow::total_time_ranges(const QPlainTextEdit* periods, QLineEdit* duration) {
  const TimeRangesTotal total = sum_time_ranges_minutes(text_of(periods));
  if (total.format_error) message_box(QStringLiteral("时间格式错误"), QString(), kIconError);
  // The duration columns hold hours, as the record window and the wage rates count them.
  const double hours = total.format_error ? 0.0 : total.minutes / 60.0;
  set_edit_text(duration, QString::fromStdString(number_to_text(hours)));
}

// The shift state is ignored, so Enter totals the ranges with or without it. Returning true also
// keeps Enter from starting a new line in the box.
bool AddHoursWindow::on_add_hours_overtime_periods_box_key_down(int key_code, int) {
  if (key_code != kEnterKey) return false;
  total_time_ranges(overtime_periods_box, overtime_box);
  return true;
}

bool AddHoursWindow::on_add_hours_leave_periods_box_key_down(int key_code, int) {
  if (key_code != kEnterKey) return false;
  total_time_ranges(leave_periods_box, leave_box);
  return true;
}

// The shared handler reads the radio buttons instead of relying on which one called it, so all
// three clicks can end there.
void AddHoursWindow::on_add_hours_all_radio_clicked() { on_add_hours_named_radio_clicked(); }
void AddHoursWindow::on_add_hours_selected_radio_clicked() { on_add_hours_named_radio_clicked(); }

// Both boxes are switched off first and at most one is switched on again. With the selected
// employees as target neither is needed, so in_use stays null and the focus does not move.
void AddHoursWindow::on_add_hours_named_radio_clicked() {
  switch_name_box(named_employee_box, false);
  switch_name_box(excluded_box, false);
  QLineEdit* in_use = nullptr;
  if (named_radio->isChecked())
    in_use = named_employee_box;
  else if (all_radio->isChecked())
    in_use = excluded_box;
  if (!in_use) return;
  switch_name_box(in_use, true);
  // This has to follow the enabling, since a disabled widget does not accept the focus.
  in_use->setFocus();
}

void AddHoursWindow::on_add_hours_employee_list_clicked() {}

void AddHoursWindow::on_add_hours_add_button_clicked() { add_or_modify_attendance(kHoursAdd); }
void AddHoursWindow::on_add_hours_modify_button_clicked() {
  add_or_modify_attendance(kHoursModify);
}

// The date, the target choice and the list selection stay as they are.
void AddHoursWindow::on_add_hours_reset_button_clicked() {
  for (QLineEdit* box :
       {regular_hours_box, overtime_box, pieces_box, absence_box, late_box, leave_box})
    set_edit_text(box, QStringLiteral("0"));
  overtime_periods_box->clear();
  leave_periods_box->clear();
  excluded_box->clear();
  named_employee_box->clear();
}

void AddHoursWindow::on_add_hours_close_button_clicked() { close(); }

// Relies on employee_list being set. Qt holds back the resize event of a window that is not yet
// visible, so the constructor has finished by then.
void AddHoursWindow::resizeEvent(QResizeEvent* event) {
  Window<QWidget>::resizeEvent(event);
  on_add_hours_resized();
}

void AddHoursWindow::add_or_modify_attendance(int mode) {
  const bool modify = mode == kHoursModify;
  if (skip_confirmation == 0) {
    const int answer =
        show_choice_box(modify ? "确定修改吗？" : "确定添加吗？", "信息", 3, {}, {}, "不再提醒");
    if (answer == 2) return;
    if (answer == 3) skip_confirmation = 1;
  }

  HoursRequest request;
  request.mode = modify ? kHoursModify : kHoursAdd;
  const QDateTime when = date_picker->dateTime();
  request.date = hours_date({when.date().year(), when.date().month(), when.date().day(),
                             when.time().hour(), when.time().minute(), when.time().second()});
  request.boxes = {
      text_of(regular_hours_box), text_of(overtime_box),     text_of(overtime_periods_box),
      text_of(pieces_box),        text_of(absence_box),      text_of(late_box),
      text_of(leave_box),         text_of(leave_periods_box)};
  std::vector<int> all_items(list_view_count(employee_list));
  for (int i = 0; i < static_cast<int>(all_items.size()); ++i) all_items[i] = i;
  request.listed = item_texts(employee_list, all_items);
  if (all_radio->isChecked()) {
    request.target = HoursTarget::all;
    request.excluded_box = text_of(excluded_box);
  } else if (selected_radio->isChecked()) {
    request.target = HoursTarget::selected;
    request.selected = item_texts(employee_list, list_view_selected(employee_list));
  } else {
    request.target = HoursTarget::named;
    if (!clean_employee_name(text_of(named_employee_box), request.named_employee)) {
      message_box(QString::fromUtf8(kNameControlCharacterNotice.data(),
                                    static_cast<qsizetype>(kNameControlCharacterNotice.size())),
                  QString(), kIconWarning);
      return;
    }
    if (request.named_employee.empty()) {
      message_box(QStringLiteral("请输入要添加工时的员工姓名"));
      return;
    }
  }

  const HoursOutcome outcome =
      apply_hours(context_.attendance_db, context_.sheet.current_table(), request);
  if (outcome.succeeded && modify) {
    message_box(QStringLiteral("修改成功"), QString(), kIconInformation);
  } else if (outcome.succeeded) {
    if (skip_added_notice == 0 && show_choice_box("添加成功", "信息", 3, {}, {}, "不再提醒") == 3)
      skip_added_notice = 1;
    if (outcome.named_inserted && !list_holds(employee_list, request.named_employee))
      list_view_append(employee_list, QString::fromStdString(request.named_employee));
  } else {
    QString text = modify ? QStringLiteral("修改失败！原因可能是数据填写错误。")
                          : QStringLiteral("添加失败！原因可能是数据填写错误。");
    if (outcome.refused_box)
      text += QStringLiteral("\n“%1”中填写的不是数字。")
                  .arg(label_name(box_label(outcome.refused_box)));
    message_box(text, QString(), kIconInformation);
    // What was typed stays for the user to correct.
    return;
  }
  set_edit_text(leave_box, QStringLiteral("0"));
  leave_periods_box->clear();
  set_edit_text(pieces_box, QStringLiteral("0"));
}

const QLabel* AddHoursWindow::box_label(std::string HoursBoxes::*box) const {
  const std::pair<std::string HoursBoxes::*, const QLabel*> labels[] = {
      {&HoursBoxes::regular_hours, ui_->标签2}, {&HoursBoxes::overtime, ui_->标签3},
      {&HoursBoxes::pieces, ui_->标签5},        {&HoursBoxes::absence, ui_->标签6},
      {&HoursBoxes::late, ui_->标签7},          {&HoursBoxes::leave, ui_->标签8}};
  for (const auto& [member, label] : labels)
    if (member == box) return label;
  return ui_->标签2;
}

}  // namespace vn
