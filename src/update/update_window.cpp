#include "update/update_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <mutex>

#include "platform/ui/modal.h"
#include "ui_update_window.h"
#include "update/update_downloads.h"
#include "update/update_install.h"
#include "update/update_session.h"

namespace vn {
namespace {

// Both intervals are in milliseconds.
constexpr int kProgressInterval = 1000;
constexpr int kFinishInterval = 1;

QString from_text(const std::string& text) { return QString::fromStdString(text); }

std::string program_file_name(const UpdateSession& session) {
  return std::filesystem::path(session.environment().program_file).filename().string();
}

// Runs the written script and ends the program; false when the script could not be started,
// which then goes with the program file it was to put in place.
bool hand_over_to_script(UpdateSession& session, const std::string& script_path) {
  std::function<bool(const std::string&)> run_script = session.script_runner();
  if (!run_script) run_script = run_update_script;
  std::function<void(int)> end_program = session.end_program();
  if (!end_program) end_program = [](int code) { QCoreApplication::exit(code); };
  if (!run_script(script_path)) {
    std::error_code ec;
    std::filesystem::remove(script_path, ec);
    return false;
  }
  if (UpdateWindow* window = live_window<UpdateWindow>()) window->close();
  end_program(0);
  return true;
}

}  // namespace

UpdateWindow::UpdateWindow(UpdateSession& session)
    : session_(session), ui_(std::make_unique<Ui::UpdateWindow>()) {
  ui_->setupUi(this);
  set_fixed_dialog_frame(this);
  version_label = ui_->标签_版本;
  notes_box = ui_->超级编辑框1;
  download_button = ui_->按钮_更新;
  later_button = ui_->按钮2;
  progress_bar = ui_->进度条1;
  refusal_label = ui_->标签_拒绝;
  progress_timer = new QTimer(this);
  progress_timer->setObjectName(QStringLiteral("时钟1"));
  finish_timer = new QTimer(this);
  finish_timer->setObjectName(QStringLiteral("时钟2"));
  connect(download_button, &QPushButton::clicked, this,
          &UpdateWindow::on_update_download_button_clicked);
  connect(later_button, &QPushButton::clicked, this, &UpdateWindow::on_update_later_button_clicked);
  connect(progress_timer, &QTimer::timeout, this, &UpdateWindow::on_update_progress_timer_tick);
  connect(finish_timer, &QTimer::timeout, this, &UpdateWindow::on_update_finish_timer_tick);
}

// Defined here because unique_ptr needs the complete Ui::UpdateWindow to delete it, and the header
// only declares that type.
UpdateWindow::~UpdateWindow() = default;

bool UpdateWindow::event(QEvent* event) {
  // Decided before the base runs: a deferred delete ends this object inside it.
  const bool first_activation = event->type() == QEvent::WindowActivate && !activated_;
  // Set before the base and the handler run, so another activation arriving meanwhile is not taken
  // for the first.
  if (first_activation) activated_ = true;
  const bool handled = Window<QDialog>::event(event);
  if (first_activation) on_update_first_activated();
  return handled;
}

void UpdateWindow::on_update_created() {
  const UpdateOffer offer = session_.offer();
  const std::string caption =
      offer.window_title.empty() ? program_file_name(session_) + "——自动更新" : offer.window_title;
  setWindowTitle(from_text(caption));
  version_label->setText(from_text(offer.newest_version));
  QString notes = from_text(session_.notes_with_line_breaks());
  if (notes.isEmpty()) return;
  // The box breaks lines at LF alone.
  notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  notes_box->setPlainText(notes);
}

void UpdateWindow::on_update_first_activated() {
  if (session_.offer().auto_start == "1") on_update_download_button_clicked();
}

void UpdateWindow::on_update_download_button_clicked() {
  download_button->setEnabled(false);
  progress_bar->setVisible(true);
  progress_timer->start(kProgressInterval);
  // The last download's notification comes on the engine's thread; the timer is set here.
  session_.set_last_download_handler([this] {
    QMetaObject::invokeMethod(
        this, [this] { finish_timer->start(kFinishInterval); }, Qt::QueuedConnection);
  });
  session_.set_refused_handler([this] {
    QMetaObject::invokeMethod(
        this, [this] { show_update_refused(); }, Qt::QueuedConnection);
  });
  session_.start_downloads();
}

void UpdateWindow::on_update_later_button_clicked() { close(); }

void UpdateWindow::on_update_progress_timer_tick() {
  progress_bar->setValue(session_.progress_percent());
}

void UpdateWindow::on_update_finish_timer_tick() {
  finish_timer->stop();
  apply_downloaded_update(session_);
}

void UpdateWindow::show_update_refused() {
  progress_timer->stop();
  progress_bar->setVisible(false);
  download_button->setVisible(false);
  const int installed = session_.files_installed();
  refusal_label->setText(
      installed == 0
          ? QStringLiteral("更新被拒绝，没有安装任何文件。")
          : QStringLiteral("更新被拒绝，程序没有被替换；此前已安装 %1 个文件。").arg(installed));
  refusal_label->setVisible(true);
  later_button->setText(QStringLiteral("关闭"));
}

void UpdateWindow::on_window_destroyed() { session_.end_downloads(); }

void apply_downloaded_update(UpdateSession& session) {
  session.set_applied(true);
  const std::vector<std::string> names = session.offer().file_list;
  const std::string folder = session.environment().program_folder;
  FinalInstall install;
  try {
    install = install_last_update_file(session);
    if (install.status == FinalInstallStatus::script_written &&
        hand_over_to_script(session, install.script_path))
      return;
  } catch (...) {
    install = FinalInstall{};  // out of memory: the update is refused and the program runs on
  }
  try {
    remove_update_leftovers(folder, names);
  } catch (...) {
  }
  if (install.status == FinalInstallStatus::unpack_failed)
    message_box(QStringLiteral("解压文件 ") + from_text(install.archive_name) +
                QStringLiteral(" 失败！"));
  if (UpdateWindow* window = live_window<UpdateWindow>()) window->show_update_refused();
}

}  // namespace vn
