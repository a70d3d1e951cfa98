/*
 * Plays seeded random office work on the real main window and its dialogs, and keeps a model of
 * what the files, the grid and the wages should hold in step with it. A seed becomes a list of
 * steps; each step is carried out on the window and on the model, then the two are compared, and
 * the run stops at the first difference. Modal windows are answered from a plan that belongs to
 * the current step, so a step fills the plan before it triggers the menu item. A failing list is
 * shortened by replaying parts of it from a fresh start, which works because a step carries its
 * own random numbers and the clock is fixed. The shortened list can then be printed as a readable
 * report or as code.
 */
#include "support/clerk_sequence.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include "app/main_window.h"
#include "dialogs/add_hours_window.h"
#include "dialogs/add_record_window.h"
#include "dialogs/admin_login_window.h"
#include "dialogs/choice_box_window.h"
#include "dialogs/delete_records_window.h"
#include "dialogs/new_sheet_window.h"
#include "dialogs/open_sheet_window.h"
#include "dialogs/query_window.h"
#include "dialogs/restore_backup_window.h"
#include "platform/gridctl/view/grid_view.h"
#include "platform/profile/profile.h"
#include "platform/text/clock.h"
#include "platform/ui/modal.h"
#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"
#include "sheets/sheet_schema.h"
#include "support/qt_app.h"
#include "support/sheet_databases.h"
#include "support/sheet_model.h"
#include "support/window_drivers.h"
#include "update/update_session.h"
#include "wages/wage_computation.h"
#include "wages/wage_window.h"

namespace vn::test_support {

// The rows must stand in the order of the enum, because step_kind_name indexes the table by the
// enum value. The number is the kind's weight: with all kinds allowed the weights add up to 70, so
// add_record comes in about 6 of 70 steps and restart in 1 of 70.
const std::array<StepKindInfo, static_cast<int>(StepKind::count)> kStepKinds = {{
    {StepKind::add_record, "add_record", 6},
    {StepKind::add_record_name_forms, "add_record_name_forms", 3},
    {StepKind::add_record_date_forms, "add_record_date_forms", 2},
    {StepKind::blank_record, "blank_record", 1},
    {StepKind::edit_number, "edit_number", 6},
    {StepKind::edit_refused, "edit_refused", 2},
    {StepKind::edit_back, "edit_back", 4},
    {StepKind::edit_name, "edit_name", 2},
    {StepKind::edit_name_forms, "edit_name_forms", 2},
    {StepKind::edit_date, "edit_date", 2},
    {StepKind::edit_date_forms, "edit_date_forms", 3},
    {StepKind::hours_named, "hours_named", 3},
    {StepKind::hours_selected, "hours_selected", 2},
    {StepKind::hours_all, "hours_all", 3},
    {StepKind::hours_ranges, "hours_ranges", 2},
    {StepKind::delete_row, "delete_row", 2},
    {StepKind::delete_one, "delete_one", 2},
    {StepKind::delete_filter, "delete_filter", 2},
    {StepKind::clear_sheet, "clear_sheet", 1},
    {StepKind::query, "query", 4},
    {StepKind::refresh, "refresh", 3},
    {StepKind::wages, "wages", 3},
    {StepKind::backup, "backup", 1},
    {StepKind::restore, "restore", 1},
    {StepKind::open_sheet, "open_sheet", 1},
    {StepKind::new_sheet, "new_sheet", 1},
    {StepKind::open_database, "open_database", 1},
    {StepKind::open_database_typo, "open_database_typo", 1},
    {StepKind::close_database, "close_database", 1},
    {StepKind::grid_save, "grid_save", 1},
    {StepKind::grid_open, "grid_open", 1},
    {StepKind::restart, "restart", 1},
}};

StepKinds all_step_kinds() {
  StepKinds kinds;
  for (const StepKindInfo& info : kStepKinds) kinds.insert(info.kind);
  return kinds;
}

std::string step_kind_name(StepKind kind) { return kStepKinds[static_cast<int>(kind)].name; }

// Words act from left to right on the starting set, so order matters: "all,-restart" gives every
// kind but restart, while "-all,query" leaves just query. A word that matches no name changes
// nothing.
StepKinds parse_step_kinds(const std::string& names, const StepKinds& start) {
  StepKinds kinds = start;
  std::string spaced = names;
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  std::istringstream in(spaced);
  for (std::string word; in >> word;) {
    const bool remove = word[0] == '-';
    if (remove) word.erase(0, 1);
    if (word == "all") {
      kinds = remove ? StepKinds{} : all_step_kinds();
      continue;
    }
    for (const StepKindInfo& info : kStepKinds)
      if (word == info.name) remove ? (void)kinds.erase(info.kind) : (void)kinds.insert(info.kind);
  }
  return kinds;
}

// The same seed, count and kinds give the same steps: the generator's output is fixed by the C++
// standard, and a plain remainder is used, whereas the library's distributions may differ between
// implementations.
std::vector<Step> generate_steps(std::uint64_t seed, int count, const StepKinds& kinds) {
  std::mt19937_64 random(seed);
  std::vector<StepKind> bag;
  for (const StepKindInfo& info : kStepKinds)
    if (kinds.count(info.kind))
      for (int i = 0; i < info.weight; ++i) bag.push_back(info.kind);
  std::vector<Step> steps;
  // With no kind allowed there is nothing to draw from, and the remainder below would divide by
  // zero.
  if (bag.empty()) return steps;
  for (int i = 0; i < count; ++i) {
    Step step;
    step.kind = bag[random() % bag.size()];
    // All picks are drawn even if the kind uses one or none, so each step takes the same amount
    // from the generator whatever its kind.
    for (std::uint32_t& p : step.pick) p = static_cast<std::uint32_t>(random());
    steps.push_back(step);
  }
  return steps;
}

namespace {

using model::Filter;
using model::Rec;
using model::View;

// Today for both the program and the model. failure_report spells this date out in its text, so
// the two have to change together.
constexpr DateTimeParts kNow{2024, 5, 17, 9, 30, 0};
// The names a step types into a name box: a step keeps its meaning when others are dropped.
const char* const kNames[] = {"张三", "李四", "Tom", "tom", "王五", "Ann", "周杰", "钱八"};
// The password of the first database, and also the built-in one handed to the program context.
// failure_report names it as well.
const std::string kPassword = "pw";
const std::string kOtherPassword = "ec";

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& text) { return text.toStdString(); }

// Any pick is valid, as it wraps round the pool. An entry listed twice is twice as likely: in {"",
// "", "1", "2", "17"} the empty text has two chances in five. The pool may be a temporary list,
// because the returned pointer leads to a string literal and not into the list.
template <std::size_t N>
const char* choose(const char* const (&pool)[N], std::uint32_t pick) {
  return pool[pick % N];
}

// How each modal of a step is answered, and what the step saw.
struct Plan {
  bool yes = false;                // Yes/No questions
  std::deque<std::string> logins;  // typed into login windows in turn; none left: 取消
  std::deque<std::string> files;   // chosen in file dialogs in turn; none left: cancelled
  std::function<void(NewSheetWindow&)> new_sheet;  // once; a retry window is cancelled
  QStringList messages;
  // Kept whole, so that check_wages can look for the number of records in the text of a delete
  // question.
  std::vector<ModalRequest> questions;
};

// One run of the program with its model. It takes over the clock, the key folder and the modal
// responder of the whole process and gives them up in the destructor, so two of these must not
// overlap.
class Clerk {
 public:
  Clerk() {
    clock_set(kNow);
    set_password_key_folder(keys_.path());
    // These two are static and would carry over from one run to the next; a replay has to start
    // from the same state as the run it repeats.
    AddHoursWindow::skip_confirmation = 0;
    AddHoursWindow::skip_added_notice = 0;
    program_folder_ = folder_path(folder_);
    default_db_ = folder_.file("lumosj.mdb");
    other_db_ = docs_.file("二厂.mdb");
    // The first files are made once and copied into each new program folder.
    static const TempFolder templates;
    // Made once per process. If it fails, every later Clerk reports that it is not ready instead
    // of trying again.
    static const bool made =
        make_sheet(templates.file("lumosj.mdb"), kPassword, "一月", first_records()) &&
        make_sheet(templates.file("二厂.mdb"), kOtherPassword, "一车间", other_records());
    std::error_code error;
    // With an error code the copy returns false on failure instead of throwing, and ready_ carries
    // that to run_steps.
    ready_ = made && std::filesystem::copy_file(templates.file("lumosj.mdb"), default_db_, error) &&
             std::filesystem::copy_file(templates.file("二厂.mdb"), other_db_, error);
    ini_write(folder_.file("kqbpz.ini"), "peizhi", "dangqianbiao", "一月");
    m_.files[default_db_].password = kPassword;
    m_.files[other_db_].password = kOtherPassword;
    auto& sheet = m_.files[default_db_].sheets["一月"];
    // Added in the order in which make_sheet receives them, as check_records compares the rows in
    // order of their ID.
    for (const Record& r : first_records()) sheet.add(from_record(r));
    m_.files[other_db_].sheets["一车间"].add(from_record(other_records()[0]));
    m_.stored_table = "一月";
    // The responder must be in place before the program starts, because the start-up login is
    // answered through it.
    previous_ = set_modal_responder([this](const ModalRequest& r) { return respond(r); });
    start_program();
  }
  // The window is closed while the responder still stands, since closing may raise a question.
  // Only then do the former responder, the real clock and the key folder come back.
  ~Clerk() {
    stop_program();
    set_modal_responder(std::move(previous_));
    clock_set(std::nullopt);
    set_password_key_folder("");
  }
  bool ready() const { return ready_ && window_; }

  std::string run(const Step& step) {
    // A fresh plan drops answers that the step before left unused; otherwise a password or file
    // chosen for one step could answer a window of the next.
    plan_ = Plan{};
    // The checks' connection must not hold a file that the step may replace or reopen.
    if (touches_files(step.kind)) reader_.reset();
    // Only an edit leaves the cursor where it came with the text it found there.
    if (!is_cell_edit(step.kind)) arrival_.reset();
    std::string line = act(step);
    QCoreApplication::processEvents();
    flush_closed_windows();
    // Read only after the events and the closed windows are dealt with, so that boxes raised late
    // by the step are in the line too.
    if (!plan_.messages.isEmpty()) line += "  〔" + s(plan_.messages.join(" / ")) + "〕";
    return line;
  }

  // Empty when the program agrees with the model; else what differs, its check in category.
  std::string check(const Step& step, std::string& category) {
    // The checks run in a fixed order and the first difference wins, so a wrong record is reported
    // as "records" and not as the wrong grid it may cause. The category is what shrink_steps
    // compares. The comma sets it and then returns the text after it.
    if (!window_) return category = "program", "the main window is gone";
    if (context_->attendance_db.is_open() != m_.open)
      return category = "connection",
             std::string("the database is ") + (m_.open ? "closed" : "open") + " but should not be";
    if (std::string d = check_files(); !d.empty()) return category = "files", d;
    if (std::string d = check_records(m_.path); !d.empty()) return category = "records", d;
    if (std::string d = check_grid(); !d.empty()) return category = "grid", d;
    if (std::string d = check_wages(step); !d.empty()) return category = "wages", d;
    return {};
  }
  std::string check_every_file() {
    // Dropping the connection makes each file be opened anew, the current one included. Between
    // steps just the current file's records are compared, so this is where damage to the other
    // file shows.
    reader_.reset();
    for (const auto& [path, db] : m_.files)
      if (std::string d = check_records(path); !d.empty()) return d;
    return {};
  }

 private:
  // Fields left out take the defaults of Record. failure_report lists these names and dates as the
  // starting state, so a change here belongs there too.
  static std::vector<Record> first_records() {
    return {{"张三", 2024, 5, 1, "8"},
            {"李四", 2024, 5, 2, "8", "1.5"},
            {"Tom", 2024, 4, 30, "7.5", "0", "3"}};
  }
  static std::vector<Record> other_records() { return {{"周杰", 2024, 5, 3, "9"}}; }
  static Rec from_record(const Record& r) {
    Rec rec;
    rec.name = r.name;
    rec.date = model::date_text(r.year, r.month, r.day);
    // std::stod throws on text that is not a number, so the records above must hold numeric text.
    // The numbers not copied here keep the defaults of Rec.
    rec.regular = std::stod(r.regular);
    rec.overtime = std::stod(r.overtime);
    rec.pieces = std::stod(r.pieces);
    rec.y = r.year, rec.m = r.month, rec.d = r.day;
    return rec;
  }

  // ---- the program ------------------------------------------------------------------------

  void start_program() {
    // A new context stands for a new process: nothing but the files carries over a restart. The
    // window gets it by reference, so it has to live longer than the window.
    context_ = std::make_unique<ProgramContext>();
    context_->program_folder = program_folder_;
    context_->builtin_database_password = kPassword;
    // Queued before the window loads, as the login comes up during start-up and would be cancelled
    // with an empty queue.
    plan_.logins.push_back(m_.files.at(default_db_).password);
    window_ = load_window<MainWindow>(nullptr, false, *context_, update_session_);
    flush_closed_windows();
    m_.start(default_db_, kNow.month);
  }
  void stop_program() {
    if (window_) window_->close();
    // Closing takes effect through events, so this waits until the window is really gone; the
    // context it refers to may be freed only after that.
    process_until([] { return live_window<MainWindow>() == nullptr; });
    flush_closed_windows();
    window_ = nullptr;
    context_.reset();
  }

  // Turns a modal request into the answer the plan holds. What the plan does not provide for gets
  // the default answer; for a file dialog that means cancelled.
  ModalAnswer respond(const ModalRequest& r) {
    ModalAnswer answer;
    switch (r.kind) {
      case ModalKind::message_box:
        plan_.messages << r.text;
        // A box that offers 取消 is told apart by its button text and always gets No, so plan_.yes
        // does not affect it.
        if (r.buttons.contains(QStringLiteral("取消"))) {
          answer.button = kButtonNo;  // edits of a free table are not kept as a grid file
        } else if (r.yes_no) {
          plan_.questions.push_back(r);
          answer.button = plan_.yes ? kButtonYes : kButtonNo;
        }
        break;
      case ModalKind::input_box:
        break;
      case ModalKind::file_dialog:
        if (!plan_.files.empty()) {
          answer.accepted = true;
          answer.text = q(plan_.files.front());
          plan_.files.pop_front();
        }
        break;
      case ModalKind::window:
        drive_window(r.window);
        break;
    }
    return answer;
  }
  void drive_window(QWidget* w) {
    if (auto* login = dynamic_cast<AdminLoginWindow*>(w)) {
      // An empty queue means cancel. This ends the repeated prompts after a wrong password, for
      // which the plan holds a single login.
      if (plan_.logins.empty()) return login->cancel_button->click();
      login->password_box->setText(q(plan_.logins.front()));
      // Taken from the queue before the click, so that a further login raised by the click finds
      // the next password and not the same one.
      plan_.logins.pop_front();
      login->remember_box->setChecked(false);
      login->login_button->click();
    } else if (auto* choice = dynamic_cast<ChoiceBoxWindow*>(w)) {
      plan_.messages << QStringLiteral("选择框");
      choice->button_1->click();  // 确定
    } else if (auto* sheet = dynamic_cast<NewSheetWindow*>(w)) {
      if (!plan_.new_sheet) return sheet->cancel_button->click();
      // Moved out and cleared before it runs, so a second window of this kind, even one raised
      // while this one is driven, finds nothing and is cancelled. The explicit null is needed
      // because a moved-from function has no specified state.
      auto drive = std::move(plan_.new_sheet);
      plan_.new_sheet = nullptr;
      drive(*sheet);
    }
  }

  std::string cell(int row, int column) const {
    return std::string(context_->main_grid.cell_text(row, column));
  }
  // Lets queued events run first, since a window may come up through them. Null means that none
  // opened; the steps then return at once and leave the model as it was.
  template <class W>
  W* opened() {
    QCoreApplication::processEvents();
    return live_window<W>();
  }
  // Accepts null and then just runs the events and clears away closed windows.
  template <class W>
  void close_window(W* w) {
    if (w) w->close();
    QCoreApplication::processEvents();
    flush_closed_windows();
  }

  // ---- the steps ----------------------------------------------------------------------------

  std::string act(const Step& step) {
    // Each case does the same thing twice, on the window and on the model, and returns a line
    // telling a person how to repeat it. A step that makes no sense in the current state touches
    // neither and says that it was skipped.
    const auto& p = step.pick;
    switch (step.kind) {
      case StepKind::add_record:
        return add_record(choose({"张三", "李四", "王五", "Tom", "tom", "Ann", "赵六"}, p[0]),
                          {"2024", "5", std::to_string(1 + p[1] % 3)}, p);
      case StepKind::add_record_name_forms:
        return add_record(
            choose({" 王五", "王五 ", "王五\u3000", "ＴＯＭ", "TOM ", "孙七\n助理"}, p[0]),
            {"2024", "5", "2"}, p);
      case StepKind::add_record_date_forms:
        return add_record(choose({"王五", "Ann", "赵六"}, p[0]),
                          {choose({"2024", "２０２４"}, p[1]), choose({"05", "5", "０５"}, p[2]),
                           choose({"09", "1", "１７"}, p[3])},
                          p);
      case StepKind::blank_record:
        window_->on_main_menu_add_record_chosen();
        m_.add_blank_record(kNow.year, kNow.month, kNow.day);
        return "菜单「记录」→「添加」（空白记录）";
      case StepKind::edit_number:
        // Columns 3 to 10. The time range is offered to all of them, so the model must also know
        // what becomes of it in a cell that wants a number.
        return edit_cell(p, 3 + p[1] % 8, choose({"9", "7.5", "0", "12", "18:00-19:00"}, p[2]));
      case StepKind::edit_refused:
        // An odd pick types non-numeric text into column 3 or 6; an even one types a name of 21
        // letters.
        return p[1] % 2 ? edit_cell(p, 3 + p[2] % 2 * 3, choose({"abc", "1x", "八"}, p[3]))
                        : edit_cell(p, 1, std::string(21, 'x'));
      case StepKind::edit_back:
        return edit_back();
      case StepKind::edit_name:
        return edit_cell(p, 1, choose({"王五", "张三", "tom", "Ann", ""}, p[2]));
      case StepKind::edit_name_forms:
        return edit_cell(p, 1,
                         choose({" 王五", "张三 ", "李四\u3000", "孙七\n助理", "a\tb"}, p[2]));
      case StepKind::edit_date:
        // The month is 5 or 4 and the day 1, 9 or 17, from 1 + (0, 1 or 2) * 8.
        return edit_cell(p, 2, model::date_text(2024, 5 - p[2] % 2, 1 + p[3] % 3 * 8));
      case StepKind::edit_date_forms: {
        const int d = 1 + static_cast<int>(p[3] % 3) * 8;
        const std::string dd = std::to_string(d);
        const std::string forms[] = {"2024-5-" + dd,
                                     "2024/5/" + dd,
                                     "2024年05月0" + dd.substr(0, 1) + "日",
                                     "２０２４年５月" + wide_digits(dd) + "日",
                                     "5月" + dd + "日",
                                     "abc"};
        return edit_cell(p, 2, forms[p[2] % 6]);
      }
      case StepKind::hours_named:
        return hours(p, 2);
      case StepKind::hours_selected:
        return hours(p, 1);
      case StepKind::hours_all:
        return hours(p, 0);
      case StepKind::hours_ranges:
        return hours(p, p[5] % 3, true);
      case StepKind::delete_row:
        return delete_row(p);
      case StepKind::delete_one:
        return delete_specified(p, true);
      case StepKind::delete_filter:
        return delete_specified(p, false);
      case StepKind::clear_sheet:
        return clear_sheet(p[0] % 2);
      case StepKind::query:
        return query(p);
      case StepKind::refresh:
        window_->toolbar_buttons.at(kToolbarRefresh)->trigger();
        m_.show_all();
        return "工具栏「刷新」";
      case StepKind::wages:
        return wages(p);
      case StepKind::backup:
        return backup();
      case StepKind::restore:
        return restore();
      case StepKind::open_sheet:
        return open_sheet(p);
      case StepKind::new_sheet:
        return new_sheet(p);
      case StepKind::open_database:
        return open_database(false);
      case StepKind::open_database_typo:
        return open_database(true, p[0] % 2);
      case StepKind::close_database:
        window_->on_main_menu_close_database_chosen();
        m_.close_database();
        return "菜单「数据」→「关闭数据库」";
      case StepKind::grid_save:
        return grid_save(p);
      case StepKind::grid_open:
        return grid_open(p);
      case StepKind::restart:
        // stop_program frees the old context before start_program builds another; start_program
        // also resets the model and queues the login.
        stop_program();
        start_program();
        return "退出程序，再启动（登录密码 " + m_.files.at(default_db_).password + "）";
      case StepKind::count:
        break;
    }
    return "?";
  }

  static std::string wide_digits(const std::string& digits) {
    std::string out;
    // The full-width digits follow each other from U+FF10, so '7' becomes U+FF17. The input must
    // consist of ASCII digits.
    for (char c : digits) out += s(QString(QChar(0xFF10 + (c - '0'))));
    return out;
  }

  // 添加员工考勤 with a name, the date boxes and the numbers.
  std::string add_record(const std::string& name, const std::array<std::string, 3>& date,
                         const std::array<std::uint32_t, 6>& p) {
    // Six numbers come from three picks by using different bits. With p[3] = 21 the first number
    // is entry 21 % 3 = 0, "8", and the last is entry (21 >> 4) % 3 = 1, "1". The order must match
    // that of the boxes below.
    const std::string numbers[6] = {
        choose({"8", "7.5", "10"}, p[3]),    choose({"0", "1.5", "2"}, p[4]),
        choose({"0", "3", "12"}, p[5]),      choose({"0", "1"}, p[4] >> 4),
        choose({"0", "5", "10"}, p[5] >> 4), choose({"0", "1", "2.5"}, p[3] >> 4)};
    window_->toolbar_buttons.at(kToolbarAddRecord)->trigger();
    AddRecordWindow* w = opened<AddRecordWindow>();
    if (!w) return "添加员工考勤: the window did not open";
    w->name_box->setText(q(name));
    w->year_combo->setEditText(q(date[0]));
    w->month_combo->setEditText(q(date[1]));
    w->day_combo->setEditText(q(date[2]));
    QLineEdit* boxes[6] = {w->regular_hours_box, w->overtime_box, w->pieces_box,
                           w->absence_box,       w->late_box,     w->leave_box};
    for (int i = 0; i < 6; ++i) boxes[i]->setText(q(numbers[i]));
    w->add_button->click();
    close_window(w);

    double values[6];
    for (int i = 0; i < 6; ++i) values[i] = std::stod(numbers[i]);
    // The model reads the date from the same pieces of text that went into the boxes, so
    // full-width digits and leading zeros are tested in both.
    m_.add_record(name, model::read_date(date[0] + "年" + date[1] + "月" + date[2] + "日"), values);
    std::string line = "工具栏「添加员工考勤」：姓名「" + name + "」，日期 " + date[0] + "年" +
                       date[1] + "月" + date[2] + "日，数字";
    for (const std::string& n : numbers) line += " " + n;
    return line + "，按「添加」";
  }

  // The grid row (from 1) of a shown record, or of a free table's row when free_too, chosen
  // by the pick; 0 when there is none.
  int record_row(std::uint32_t pick, bool free_too = false) const {
    const std::size_t rows = row_count(free_too);
    // The row counts from 1 because row 0 holds the titles: pick 7 with 3 rows gives 1 + 1 = row
    // 2, which is index 1 in the model. No rows is answered before the remainder, which would
    // divide by zero.
    return rows == 0 ? 0 : 1 + static_cast<int>(pick % rows);
  }
  std::size_t row_count(bool free_too) const {
    // A bound grid counts the rows shown, which a query can make fewer than the records of the
    // sheet.
    if (m_.bound()) return m_.rows.size();
    return free_too && m_.view == View::fixed ? m_.fixed.size() : 0;
  }

  void place_cursor(int row, int column) {
    GridView* grid = window_->main_grid_view;
    const bool moves =
        grid->model()->cursor_row() != row || grid->model()->cursor_column() != column;
    if (moves) {
      grid->model()->set_cursor(row, column);
      // Lets the program react to the move before the cell is read as the text found on arrival.
      QCoreApplication::processEvents();
    }
    // A fill of the grid notes the cell under a still cursor afresh, as a move does.
    if (moves || !arrival_) arrival_ = {row, column, cell(row, column)};
  }

  void type_into_cursor_cell(const std::string& text) {
    GridView* grid = window_->main_grid_view;
    QTest::keyClick(grid, Qt::Key_F2);
    // The grid may refuse to open an editor. Nothing is typed then, and the model, which is told
    // of the edit all the same, has to come to the same result.
    if (!grid->editing()) return;
    grid->editor()->setText(q(text));
    QTest::keyClick(grid->editor(), Qt::Key_Return);
  }

  std::string edit_cell(const std::array<std::uint32_t, 6>& p, int column,
                        const std::string& text) {
    const int row = record_row(p[0], true);
    if (row == 0) return "（表格里没有可编辑的行，跳过）";
    const std::string title = cell(0, column);
    // Read before the edit, since typing into column 1 may change the very name that the line
    // gives.
    const std::string who = cell(row, 1);
    place_cursor(row, column);
    type_into_cursor_cell(text);
    // The model gets the raw text and judges for itself whether it is refused; the grid's verdict
    // is not passed on, so a disagreement shows in the checks.
    m_.edit(static_cast<std::size_t>(row - 1), column, text);
    return "表格第" + std::to_string(row) + "行（" + who + "）的「" + title + "」格输入「" + text +
           "」回车";
  }

  std::string edit_back() {
    if (!arrival_) return "（光标不在可编辑的格上，跳过）";
    // A copy, so the text stays as it was on arrival while the cell is being edited.
    const auto [row, column, text] = *arrival_;
    GridView* grid = window_->main_grid_view;
    // The last edit may have moved the cursor or left fewer rows, and then the noted cell is no
    // longer the one under the cursor.
    if (row > static_cast<int>(row_count(true)) || grid->model()->cursor_row() != row ||
        grid->model()->cursor_column() != column)
      return "（光标不在可编辑的格上，跳过）";
    type_into_cursor_cell(text);
    m_.edit(static_cast<std::size_t>(row - 1), column, text);
    return "在同一格（第" + std::to_string(row) + "行「" + cell(0, column) +
           "」）再输入光标来时的「" + text + "」回车";
  }

  // 添加工时 for all (0), the selected (1) or one named (2) employee.
  std::string hours(const std::array<std::uint32_t, 6>& p, int target, bool ranges = false) {
    static const int days[][3] = {
        {2024, 5, 1}, {2024, 5, 2}, {2024, 5, 17}, {2024, 4, 30}, {2024, 5, 9}};
    const int* day = days[p[0] % 5];
    model::Hours h;
    // One step in three modifies existing hours instead of adding.
    h.modify = p[1] % 3 == 0;
    h.y = day[0], h.m = day[1], h.d = day[2];
    // In the order of h.values and of the fields below: regular, overtime, pieces, absence, late,
    // leave.
    const std::string boxes[6] = {choose({"8", "7.5", "4"}, p[2]), choose({"0", "2", "1.5"}, p[3]),
                                  choose({"0", "5"}, p[4]),        choose({"0", "1"}, p[2] >> 8),
                                  choose({"0", "10"}, p[3] >> 8),  choose({"0", "2"}, p[4] >> 8)};
    for (int i = 0; i < 6; ++i) h.values[i] = std::stod(boxes[i]);
    window_->on_main_menu_add_hours_chosen();
    AddHoursWindow* w = opened<AddHoursWindow>();
    if (!w) return "添加工时: the window did not open";
    w->date_picker->setDateTime(QDateTime(QDate(day[0], day[1], day[2]), QTime(9, 0)));
    QLineEdit* fields[6] = {w->regular_hours_box, w->overtime_box, w->pieces_box,
                            w->absence_box,       w->late_box,     w->leave_box};
    for (int i = 0; i < 6; ++i) fields[i]->setText(q(boxes[i]));
    std::string line = "工具栏「添加工时」：日期 " + model::date_text(day[0], day[1], day[2]) +
                       "，正班/加班/件数/旷工/迟到/请假 " + boxes[0];
    for (int i = 1; i < 6; ++i) line += "/" + boxes[i];
    if (ranges) {
      h.overtime_periods = choose({"18:00-20:00;20:30-21:00", "18:00-19:30"}, p[4] >> 12);
      // Tells the two choices apart by length. The one of 23 characters is 2 hours plus half an
      // hour, 2.5; the one of 11 is 1.5. This replaces the number typed into the overtime box
      // before.
      h.values[1] = h.overtime_periods.size() > 12 ? 2.5 : 1.5;
      w->overtime_periods_box->setPlainText(q(h.overtime_periods));
      // Return is what takes the periods over; the model already expects their total in place of
      // the typed number.
      QTest::keyClick(w->overtime_periods_box, Qt::Key_Return);
      h.leave_periods = p[3] >> 12 & 1 ? "09:00-10:30" : "";
      if (!h.leave_periods.empty()) {
        // 09:00 to 10:30.
        h.values[5] = 1.5;
        w->leave_periods_box->setPlainText(q(h.leave_periods));
        QTest::keyClick(w->leave_periods_box, Qt::Key_Return);
      }
      line += "，加班时间「" + h.overtime_periods + "」回车" +
              (h.leave_periods.empty() ? "" : "，请假时间「" + h.leave_periods + "」回车");
    }

    // Taken before the button is pressed, while the model still holds the employees as they were
    // when the window opened. Without a sheet the list is empty.
    const std::vector<std::string> listed =
        m_.has_sheet() ? m_.sheet().employees() : std::vector<std::string>{};
    std::vector<std::string> chosen;
    if (target == 0) {
      w->all_radio->click();
      std::string excluded;
      // One step in three leaves somebody out. With p[5] = 12 the remainder by 3 is 0, and 12 / 3
      // = 4 picks 王五.
      if (p[5] % 3 == 0) excluded = choose(kNames, p[5] / 3);
      w->excluded_box->setText(q(excluded));
      for (const std::string& n : listed)
        if (excluded.empty() || model::employee_key(n) != model::employee_key(excluded))
          chosen.push_back(n);
      line += "，「所有员工」" + (excluded.empty() ? "" : "，排除「" + excluded + "」");
    } else if (target == 1) {
      w->selected_radio->click();
      line += "，选中";
      for (int i = 0; i < w->employee_list->topLevelItemCount(); ++i)
        if (p[5] >> i & 1) {
          w->employee_list->topLevelItem(i)->setSelected(true);
          chosen.push_back(s(w->employee_list->topLevelItem(i)->text(0)));
          line += "「" + chosen.back() + "」";
        }
    } else {
      w->named_radio->click();
      // The name need not occur in the sheet.
      const std::string named = choose(kNames, p[5]);
      w->named_employee_box->setText(q(named));
      chosen.push_back(named);
      line += "，指定员工「" + named + "」";
    }
    (h.modify ? w->modify_button : w->add_button)->click();
    close_window(w);
    line += h.modify ? "，按「修改」，关闭窗口" : "，按「添加」，关闭窗口";
    m_.add_hours(chosen, h);
    return line;
  }

  std::string delete_row(const std::array<std::uint32_t, 6>& p) {
    // Free tables are not counted here, so the step is skipped unless the grid shows records of a
    // sheet.
    const int row = record_row(p[0]);
    if (row == 0) return "（表格里没有记录行，跳过）";
    const std::string who = cell(row, 1);
    place_cursor(row, 1);
    window_->toolbar_buttons.at(kToolbarDeleteRecord)->trigger();
    m_.delete_row(static_cast<std::size_t>(row - 1));
    return "点表格第" + std::to_string(row) + "行（" + who + "），工具栏「删除记录」";
  }

  std::string delete_specified(const std::array<std::uint32_t, 6>& p, bool one) {
    std::string name = choose(kNames, p[0]);
    std::array<std::string, 3> date = {"2024", choose({"5", "4"}, p[1]),
                                       choose({"1", "2", "17", "30"}, p[2])};
    if (!one) {
      // Each of four bits empties one box. With p[3] = 6 the year and the month are emptied while
      // name and day stay; 15 empties all four, so nothing limits the deletion.
      if (p[3] % 2) name.clear();
      if (p[3] >> 1 & 1) date[0].clear();
      if (p[3] >> 2 & 1) date[1].clear();
      if (p[3] >> 3 & 1) date[2].clear();
    }
    // Set before the button is pressed, because the question is answered while the click is still
    // being handled.
    plan_.yes = p[4] % 2;
    window_->on_main_menu_delete_specified_records_chosen();
    DeleteRecordsWindow* w = opened<DeleteRecordsWindow>();
    if (!w) return "删除指定记录: the window did not open";
    w->name_combo->setEditText(q(name));
    w->year_combo->setEditText(q(date[0]));
    w->month_combo->setEditText(q(date[1]));
    w->day_combo->setEditText(q(date[2]));
    w->delete_button->click();
    close_window(w);
    std::string line = "菜单「记录」→「删除指定记录」：姓名「" + name + "」，" + date[0] + "年" +
                       date[1] + "月" + date[2] + "日，按「删除」";
    // The model returns how many records the program must have asked about. The number waits in
    // asked_count_ until check_wages compares it with the questions of this step.
    asked_count_ = m_.delete_matching(filter_of(name, date), plan_.yes);
    if (asked_count_ > 0) line += plan_.yes ? "，问是否删除时答「是」" : "，问是否删除时答「否」";
    return line;
  }

  std::string clear_sheet(bool yes) {
    plan_.yes = yes;
    window_->on_main_menu_clear_sheet_chosen();
    m_.clear(yes);
    return std::string("菜单「记录」→「清空考勤表」，答「") + (yes ? "是" : "否") + "」";
  }

  std::string query(const std::array<std::uint32_t, 6>& p) {
    // Two steps in three name somebody; dividing by 3 keeps the choice of the name independent of
    // that.
    const std::string name = p[0] % 3 ? choose(kNames, p[0] / 3) : "";
    const std::string year = choose({"2024", "2024", ""}, p[1]);
    const std::string month = choose({"5", "4", ""}, p[2]);
    const std::string day = choose({"", "", "1", "2", "17"}, p[3]);
    window_->on_main_menu_query_chosen();
    QueryWindow* w = opened<QueryWindow>();
    if (!w) return "查询: the window did not open";
    w->name_combo->setEditText(q(name));
    w->year_combo->setEditText(q(year));
    w->month_combo->setEditText(q(month));
    w->day_combo->setEditText(q(day));
    w->run_button->click();
    close_window(w);
    m_.run_query(filter_of(name, {year, month, day}));
    return "工具栏「查询」：姓名「" + name + "」，" + year + "年" + month + "月" + day +
           "日，按「查询」";
  }

  std::string wages(const std::array<std::uint32_t, 6>& p) {
    const std::string employee = p[0] % 3 ? "所有" : choose(kNames, p[0] / 3);
    const std::array<std::string, 3> period = {choose({"2024", ""}, p[1]),
                                               choose({"5", "4", ""}, p[2]),
                                               choose({"", "", "1", "17"}, p[3])};
    const model::Rates k = rates(p[4]);
    window_->toolbar_buttons.at(kToolbarComputeWages)->trigger();
    WageWindow* w = opened<WageWindow>();
    if (!w) return "计算工资: the window did not open";
    w->year_combo->setEditText(q(period[0]));
    w->month_combo->setEditText(q(period[1]));
    w->day_combo->setEditText(q(period[2]));
    w->employee_combo->setEditText(q(employee));
    // The order must match the boxes below. The rates passed to WageRates in check_wages have
    // another order, with unit and price last.
    const double values[7] = {k.regular, k.overtime, k.unit, k.price, k.absence, k.late, k.leave};
    QLineEdit* boxes[7] = {w->regular_rate_box,   w->overtime_rate_box,     w->piece_unit_box,
                           w->piece_price_box,    w->absence_deduction_box, w->late_deduction_box,
                           w->leave_deduction_box};
    std::string line = "工具栏「计算工资」：" + period[0] + "年" + period[1] + "月" + period[2] +
                       "日，员工「" + employee + "」，工价/加班/每件/单价/旷工/迟到/请假";
    for (int i = 0; i < 7; ++i) {
      boxes[i]->setText(q(model::num(values[i])));
      line += " " + model::num(values[i]);
    }
    w->compute_button->click();
    close_window(w);
    line += "，按「计算」，关闭窗口";
    m_.compute_wages(filter_of(employee, period), period_text(period), k);
    return line;
  }

  static model::Rates rates(std::uint32_t pick) {
    model::Rates k;
    // Mostly one bit to a rate. Pick 18 gives regular 10, overtime 15, a unit of 2 (18 >> 2 = 4, 4
    // % 3 = 1), price 3 and no deductions. The unit is 1, 2 or 5 and so never zero.
    k.regular = pick % 2 ? 12 : 10;
    k.overtime = pick >> 1 & 1 ? 15 : 0;
    k.unit = choose({"1", "2", "5"}, pick >> 2)[0] - '0';
    k.price = pick >> 4 & 1 ? 3 : 0;
    k.absence = pick >> 5 & 1 ? 50 : 0;
    k.late = pick >> 6 & 1 ? 2 : 0;
    k.leave = pick >> 7 & 1 ? 10 : 0;
    return k;
  }
  // The records the boxes pick: a name, and the year, month and day each when given.
  static Filter filter_of(const std::string& name, const std::array<std::string, 3>& date) {
    Filter f;
    // The word 所有 stands for everybody and sets no name, just like an empty box.
    if (!name.empty() && name != "所有") f.name = name;
    // std::stoi throws on text that is not a number, so callers pass plain digits or nothing.
    if (!date[0].empty()) f.y = std::stoi(date[0]);
    if (!date[1].empty()) f.m = std::stoi(date[1]);
    if (!date[2].empty()) f.d = std::stoi(date[2]);
    return f;
  }
  static std::string period_text(const std::array<std::string, 3>& period) {
    // Parts left empty vanish with their unit: {"2024", "", "17"} gives 2024年17日, and three empty
    // parts give an empty text.
    std::string text;
    if (!period[0].empty()) text += period[0] + "年";
    if (!period[1].empty()) text += period[1] + "月";
    if (!period[2].empty()) text += period[2] + "日";
    return text;
  }

  std::string backup() {
    if (m_.path != default_db_) return "（当前不是默认数据库，跳过备份）";
    window_->on_main_menu_restore_backup_chosen();
    RestoreBackupWindow* w = opened<RestoreBackupWindow>();
    if (!w) return "还原备份: the window did not open";
    w->backup_button->click();
    close_window(w);
    // A full copy of the file's model, password included, so later steps do not alter what a
    // restore brings back.
    m_.backup = m_.files.at(default_db_);
    return "菜单「数据」→「还原备份」，按「备份」";
  }

  std::string restore() {
    // The manual backup exists only once a backup step has run; a random list may well ask for a
    // restore before that.
    if (m_.path != default_db_ || !m_.backup) return "（没有手动备份或不是默认数据库，跳过还原）";
    window_->on_main_menu_restore_backup_chosen();
    RestoreBackupWindow* w = opened<RestoreBackupWindow>();
    if (!w) return "还原备份: the window did not open";
    w->manual_backup_radio->setChecked(true);
    w->restore_button->click();
    close_window(w);
    m_.restore(default_db_);
    return "菜单「数据」→「还原备份」，选「手动备份」，按「还原」";
  }

  std::string open_sheet(const std::array<std::uint32_t, 6>& p) {
    window_->toolbar_buttons.at(kToolbarOpenSheet)->trigger();
    OpenSheetWindow* w = opened<OpenSheetWindow>();
    if (!w) return "打开考勤表（窗口未打开）";
    // An empty list leaves nothing to choose, and the remainder below would divide by zero.
    if (w->sheet_combo->count() == 0) {
      close_window(w);
      return "工具栏「打开考勤表」（没有考勤表），关闭";
    }
    w->sheet_combo->setCurrentIndex(static_cast<int>(p[0] % w->sheet_combo->count()));
    const std::string chosen = s(w->sheet_combo->currentText());
    w->open_button->click();
    close_window(w);
    m_.bind(chosen);
    return "工具栏「打开考勤表」，选「" + chosen + "」，按「打开」";
  }

  std::string new_sheet(const std::array<std::uint32_t, 6>& p) {
    if (m_.path != default_db_) return "（当前不是默认数据库，跳过新建考勤表）";
    const std::string name = choose({"二月", "三月", "一月"}, p[0]);
    const std::string path = default_db_;
    plan_.new_sheet = [&](NewSheetWindow& w) {
      w.path_box->setText(q(path));
      w.table_name_box->setText(q(name));
      w.password_box->setText(q(kPassword));
      w.ok_button->click();
    };
    window_->on_main_menu_new_sheet_chosen();
    // The condition never holds, so events run for the whole period given.
    process_until([] { return false; }, 5);  // a retry after a taken name comes queued
    // Asked before the model adds the sheet; afterwards the name would count as taken in every
    // case.
    const bool taken = m_.files.at(default_db_).sheets.count(name) != 0;
    m_.new_sheet(name);
    if (taken)
      return "工具栏「新建考勤表」：" + path + "，表名「" + name +
             "」（已有），再出现的窗口按「取消」";
    return "工具栏「新建考勤表」：" + path + "，表名「" + name + "」，密码 " + kPassword +
           "，按「确定」";
  }

  // 打开数据库 of the other file; with a typo first, and then the right password or none.
  std::string open_database(bool typo, bool then_right = true) {
    // There are two files, so opening always means switching to the one that is not current.
    const std::string target = m_.path == default_db_ ? other_db_ : default_db_;
    const std::string password = m_.files.at(target).password;
    std::string line;
    if (typo) {
      plan_.files.push_back(target);
      // A single wrong password: when the login comes up again, the queue is empty and it is
      // cancelled.
      plan_.logins.push_back(password + "x");
      window_->on_main_menu_open_database_chosen();
      line = "菜单「数据」→「打开数据库」，选 " + target + "，密码输错（" + password + "x）";
      // The model is left untouched, so the checks demand that the earlier database and grid are
      // still there.
      if (!then_right) return line;  // the database that was open stays open
      line += "；然后";
    }
    plan_.files.push_back(target);
    plan_.logins.push_back(password);
    window_->on_main_menu_open_database_chosen();
    m_.open_database(target);
    return line + "菜单「数据」→「打开数据库」，选 " + target + "，密码 " + password;
  }

  std::string grid_save(const std::array<std::uint32_t, 6>& p) {
    const std::string path = docs_.file("表" + std::to_string(p[0] % 2 + 1) + ".kqb");
    plan_.files.push_back(path);
    window_->on_main_menu_save_grid_file_chosen();
    // Remembers what the model says the grid shows, which may be no statement at all. Saving to
    // the same path again replaces the note, as it does the file. check_files also uses these
    // paths to know which files belong there.
    saved_[path] = m_.shown();
    return "菜单「表格」→「保存」为 " + path;
  }

  std::string grid_open(const std::array<std::uint32_t, 6>& p) {
    if (saved_.empty()) return "（没有保存过的表格文件，跳过）";
    auto it = saved_.begin();
    // The map is ordered by path, so the same pick finds the same file on a replay.
    std::advance(it, p[0] % saved_.size());
    plan_.files.push_back(it->first);
    window_->on_main_menu_open_grid_file_chosen();
    m_.open_grid_file(it->second);
    return "菜单「表格」→「打开」" + it->first;
  }

  // ---- the checks ---------------------------------------------------------------------------

  std::string check_files() const {
    // Only unexpected names are reported; a file of this list that is absent is no difference
    // here.
    static const std::set<std::string> own = {"kqbpz.ini", "lumosj.mdb", "BFqd.bak",
                                              "BFmt.bak",  "BFgt.bak",   "BFsd.bak"};
    // An open database keeps its write-ahead log beside it.
    const auto database_log = [](const std::string& name) {
      return name.ends_with(".mdb-wal") || name.ends_with(".mdb-shm");
    };
    for (const std::string& name : folder_.entries())
      if (!own.count(name) && !database_log(name)) return "the program folder holds " + name;
    for (const std::string& name : docs_.entries())
      if (name != "二厂.mdb" && !database_log(name) && !saved_.count(docs_.file(name)))
        return "the folder of 二厂.mdb holds " + name;
    return {};
  }

  // Every sheet of the file, read through a connection of its own.
  std::string check_records(const std::string& path) {
    const model::Database& want = m_.files.at(path);
    ProgramContext& reader = second_connection(path);
    AttendanceDb& db = reader.attendance_db;
    // The file is opened with the password the model has for it, so a file that was swapped or
    // encrypted otherwise fails here.
    if (!db.is_open()) return path + " cannot be opened with " + want.password;
    std::set<std::string> have, wanted;
    // Names that begin with sqlite belong to the database engine and are left out.
    const RecordSet tables = db.db_query(
        "select name from sqlite_master where type = 'table' and name not like 'sqlite%'");
    for (; !db.at_end(tables); db.move_next(tables)) have.insert(db.field(tables, 1).to_text());
    for (const auto& [name, sheet] : want.sheets) wanted.insert(name);
    // Comparing whole sets finds a missing sheet as well as one too many.
    if (have != wanted)
      return path + " holds the sheets " + join(have) + " instead of " + join(wanted);
    for (const auto& [name, sheet] : want.sheets) {
      const RecordSet rs = db.db_query(select_all_statement(name) + " order by [ID]");
      std::vector<std::string> got, expected;
      for (; !db.at_end(rs); db.move_next(rs)) got.push_back(stored_text(db, rs));
      for (const Rec& r : sheet.recs) expected.push_back(record_text(r));
      // Rows are compared in order of their ID, so the model must keep its records in that order.
      // A renumbered record counts as a difference, as the ID is part of the text.
      if (got != expected)
        return "sheet " + name + " of " + path + " holds\n" + join_lines(got) +
               "but should hold\n" + join_lines(expected);
    }
    return {};
  }

  static bool is_cell_edit(StepKind kind) {
    // Relies on the enum keeping the edit kinds together: a kind placed between these two counts
    // as an edit and keeps the arrival note.
    return kind >= StepKind::edit_number && kind <= StepKind::edit_date_forms;
  }
  static bool touches_files(StepKind kind) {
    // A new kind that replaces, copies or reopens a database file has to be added here; otherwise
    // the checks still hold their connection to the file while the step runs.
    switch (kind) {
      case StepKind::backup:
      case StepKind::restore:
      case StepKind::new_sheet:
      case StepKind::open_database:
      case StepKind::open_database_typo:
      case StepKind::restart:
        return true;
      default:
        return false;
    }
  }

  // A context of the checks with its own connection to the file, open for one step's checks.
  ProgramContext& second_connection(const std::string& path) {
    // The connection is reused while the path stays the same and run() has not dropped it. Whether
    // opening worked is not looked at here; check_records asks is_open.
    if (!reader_ || reader_path_ != path) {
      reader_ = std::make_unique<ProgramContext>();
      reader_path_ = path;
      reader_->attendance_db.db_open(path, "", m_.files.at(path).password);
    }
    return *reader_;
  }

  // Must stay in the same layout as stored_text: ID, name, date, six numbers, both periods, then
  // year, month and day. A field added to one alone makes every record differ.
  static std::string record_text(const Rec& r) {
    std::string t = std::to_string(r.id) + "|" + r.name + "|" + r.date;
    for (double Rec::*n : model::kNumbers) t += "|" + model::num(r.*n);
    return t + "|" + r.overtime_periods + "|" + r.leave_periods + "|" + std::to_string(r.y) + "|" +
           std::to_string(r.m) + "|" + std::to_string(r.d);
  }
  static std::string stored_text(AttendanceDb& db, const RecordSet& rs) {
    using namespace sheet_field;
    // Both sides go through a double and model::num, so how the database spells a number makes no
    // difference, just its value.
    const auto number = [&](int field) { return model::num(db.field(rs, field).to_double()); };
    return db.field(rs, id).to_text() + "|" + db.field(rs, name).to_text() + "|" +
           db.field(rs, date).to_text() + "|" + number(regular_hours) + "|" +
           number(overtime_duration) + "|" + number(piece_count) + "|" + number(absence_days) +
           "|" + number(late_minutes) + "|" + number(leave_duration) + "|" +
           db.field(rs, overtime_periods).to_text() + "|" + db.field(rs, leave_periods).to_text() +
           "|" + db.field(rs, year).to_text() + "|" + db.field(rs, month).to_text() + "|" +
           db.field(rs, day).to_text();
  }

  std::string check_grid() {
    const auto rows = m_.shown();
    // The model makes no statement about the grid in this state, so there is nothing to compare.
    if (!rows) return {};
    const GridModel& grid = context_->main_grid;
    if (m_.bound()) {
      if (context_->sheet.is_free_table()) return "the grid shows the sheet but is a free table";
      const std::string caption = "员工Vornetic——" + m_.path + "——" + m_.table;
      if (s(window_->windowTitle()) != caption)
        return "the caption reads " + s(window_->windowTitle()) + " instead of " + caption;
    } else if (!context_->sheet.is_free_table()) {
      return "the grid shows a free table but edits would go to the sheet";
    }
    std::vector<std::string> got, expected;
    // When no row is expected, 11 columns are still read, so a row left over in the grid is
    // noticed.
    const int columns = rows->empty() ? 11 : static_cast<int>(rows->front().size());
    for (int r = 1; r < grid.rows(); ++r) {
      std::string line;
      for (int c = 0; c < columns; ++c) line += (c ? "|" : "") + std::string(grid.cell_text(r, c));
      // A line of nothing but separators is an empty row and ends the table; with 11 columns that
      // is ten bars.
      if (line.find_first_not_of('|') == std::string::npos) break;
      got.push_back(line);
    }
    for (const auto& row : *rows) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) line += (c ? "|" : "") + row[c];
      expected.push_back(line);
    }
    if (got != expected)
      return "the grid shows\n" + join_lines(got) + "but should show\n" + join_lines(expected);
    return {};
  }

  // A wage computation of a random period through a second connection.
  std::string check_wages(const Step& step) {
    if (asked_count_ > 0) {
      // Taken and set back to zero in one go, so a delete is held against the questions of its own
      // step and not of a later one.
      const int count = std::exchange(asked_count_, 0);
      const bool asked = std::any_of(
          plan_.questions.begin(), plan_.questions.end(),
          [&](const ModalRequest& r) { return r.text.contains(QString::number(count)); });
      if (!asked)
        return "deleting " + std::to_string(count) + " records asked no question naming how many";
    }
    if (!m_.has_sheet()) return {};
    // The computation follows each step, not just a wages step. Different bits of one pick give
    // the period and the rates, so a replayed step computes the same wages.
    const std::uint32_t pick = step.pick[5];
    const std::array<std::string, 3> period = {choose({"2024", ""}, pick >> 3),
                                               choose({"5", "4", ""}, pick >> 5),
                                               choose({"", "", "2", "17"}, pick >> 7)};
    const model::Rates k = rates(pick >> 9);
    ProgramContext& checker = second_connection(m_.path);
    const WageRates program_rates{k.regular, k.overtime, k.absence, k.late,
                                  k.leave,   k.unit,     k.price};
    const WagePeriod program_period = build_wage_period(period[0], period[1], period[2]);
    std::vector<WageRow> wage_rows;
    const bool computed =
        collect_all_rows(checker.attendance_db, m_.table, program_period, wage_rows);
    // The checks' context is kept over several steps, so rows of an earlier computation must go
    // before new ones are written.
    checker.main_grid.grid_reset();
    write_wage_rows(checker.main_grid, wage_rows, program_period.text, program_rates);
    const auto want =
        model::wage_rows(m_.sheet(), filter_of("所有", period), period_text(period), k);
    if (!computed)
      return m_.sheet().recs.empty() ? ""
                                     : "the wages of " + period_text(period) + " were not computed";
    std::vector<std::string> got, expected;
    // The first row with an empty first cell ends the table.
    for (int r = 1; r < checker.main_grid.rows() && !checker.main_grid.cell_text(r, 0).empty();
         ++r) {
      std::string line;
      for (int c = 0; c < 15; ++c)
        line += (c ? "|" : "") + std::string(checker.main_grid.cell_text(r, c));
      got.push_back(line);
    }
    for (const auto& row : want) {
      std::string line;
      for (std::size_t c = 0; c < row.size(); ++c) line += (c ? "|" : "") + row[c];
      expected.push_back(line);
    }
    if (got != expected)
      return "the wages of " + period_text(period) + " are\n" + join_lines(got) +
             "but should be\n" + join_lines(expected);
    return {};
  }

  static std::string join(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
  }
  static std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "    " + l + "\n";
    return out.empty() ? "    (nothing)\n" : out;
  }

  // Declared first and so destroyed last: the connections in context_ and reader_ are closed
  // before the folders holding their files go.
  TempFolder folder_, docs_, keys_;
  std::string program_folder_, default_db_, other_db_;
  bool ready_ = false;
  std::unique_ptr<ProgramContext> context_;
  // No update server is configured, so its check asks nothing.
  const std::shared_ptr<UpdateSession> update_session_ = std::make_shared<UpdateSession>();
  // Not owned here. It is null between stop_program and the next start, and check() reports a null
  // pointer as a failure of the program.
  MainWindow* window_ = nullptr;
  model::State m_;
  Plan plan_;
  ModalResponderFn previous_;
  struct Arrival {
    int row, column;
    std::string text;
  };
  std::optional<Arrival> arrival_;  // the cursor cell and what it showed when the cursor came
  int asked_count_ = 0;             // a delete of this many records must have asked first
  // By path, what the grid should show when that file is opened again; no value where the model
  // made no statement at the time of saving.
  std::map<std::string, std::optional<std::vector<std::vector<std::string>>>> saved_;
  std::unique_ptr<ProgramContext> reader_;
  std::string reader_path_;
};

}  // namespace

RunResult run_steps(const std::vector<Step>& steps) {
  RunResult result;
  // Each run has its own folders, files and program, so its result depends on the steps alone.
  // shrink_steps builds on that.
  Clerk clerk;
  if (!clerk.ready()) {
    result.failed = true;
    result.category = "program";
    result.message = "the program did not start";
    return result;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Added before the check, so that the failing step is the last line of the report.
    result.lines.push_back(clerk.run(steps[i]));
    std::string category;
    std::string difference = clerk.check(steps[i], category);
    // The full check of all files comes once, after the last step, and is counted under "records"
    // like the smaller one.
    if (difference.empty() && i + 1 == steps.size()) {
      difference = clerk.check_every_file();
      category = "records";
    }
    if (!difference.empty()) {
      result.failed = true;
      result.failed_step = static_cast<int>(i);
      result.category = category;
      result.message = difference;
      return result;
    }
  }
  return result;
}

std::vector<Step> shrink_steps(const std::vector<Step>& steps, const RunResult& failure) {
  // Steps after the failing one had no part in it. The failure must come from a run of exactly
  // these steps, as its index is used here.
  std::vector<Step> best(steps.begin(), steps.begin() + (failure.failed_step + 1));
  const auto fails_alike = [&](const RunResult& r) {
    // The category is compared but not the message, so the shortened list may end in another
    // difference of the same check.
    return r.failed && r.category == failure.category;
  };
  // Drop runs of steps, long ones first, while the same check still fails; again until no
  // step can go.
  for (std::size_t before = 0; before != best.size();) {
    before = best.size();
    // The shortest tail that fails alone first: what a step needs often comes just before it.
    for (std::size_t from = best.size() - 1; from >= 1; --from) {
      const std::vector<Step> candidate(best.begin() + static_cast<std::ptrdiff_t>(from),
                                        best.end());
      if (const RunResult r = run_steps(candidate); fails_alike(r)) {
        // The shorter list may fail earlier than at its end, so it is cut after its own failing
        // step.
        best.assign(candidate.begin(), candidate.begin() + (r.failed_step + 1));
        break;
      }
    }
    // The length of a run halves each time: 8 steps are tried in runs of 4, 2 and 1.
    for (std::size_t chunk = std::max<std::size_t>(best.size() / 2, 1);; chunk /= 2) {
      // After a successful drop the position stays, because the next steps have moved up into it;
      // it advances only when the run was needed. The size test keeps at least one step.
      for (std::size_t at = 0; at + chunk <= best.size() && best.size() > 1;) {
        std::vector<Step> candidate = best;
        candidate.erase(candidate.begin() + at, candidate.begin() + (at + chunk));
        const RunResult r = run_steps(candidate);
        if (fails_alike(r))
          best.assign(candidate.begin(), candidate.begin() + (r.failed_step + 1));
        else
          at += chunk;
      }
      if (chunk == 1) break;
    }
  }
  return best;
}

std::string failure_report(std::uint64_t seed, const RunResult& failure) {
  // The starting state is written out by hand and has to agree with first_records, kPassword and
  // kNow.
  std::string out = "seed " + std::to_string(seed) + "; the program starts with sheet 一月 of " +
                    "lumosj.mdb (password pw): 张三 2024年5月1日, 李四 2024年5月2日, Tom " +
                    "2024年4月30日; today is 2024年5月17日\n";
  for (std::size_t i = 0; i < failure.lines.size(); ++i)
    out += std::to_string(i + 1) + ". " + failure.lines[i] + "\n";
  // Steps are numbered from 1 as in the list above, while failed_step counts from 0.
  out += "after step " + std::to_string(failure.failed_step + 1) + " (" + failure.category +
         "): " + failure.message + "\n";
  return out;
}

std::string steps_as_code(const std::vector<Step>& steps) {
  // Gives a braced list that can initialise a vector of Step in a test. The u suffix keeps the
  // picks unsigned, as large ones would not fit a 32-bit int.
  std::string out = "{";
  for (const Step& step : steps) {
    out += "\n    {StepKind::" + step_kind_name(step.kind) + ", {";
    for (std::size_t i = 0; i < step.pick.size(); ++i)
      out += (i ? ", " : "") + std::to_string(step.pick[i]) + "u";
    out += "}},";
  }
  return out + "\n}";
}

}  // namespace vn::test_support
