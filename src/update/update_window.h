// The update window: the newest version and its notes, a button that downloads and installs
// the offered files and one that declines. It lives on the GUI thread; the downloads run on the
// download engine's threads and hand back to it through finish_timer.
#pragma once

#include <QDialog>
#include <memory>

#include "platform/ui/window.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;

namespace Ui {
class UpdateWindow;
}

namespace vn {

class UpdateSession;

// Shows the session's offer; the session outlives the window.
class UpdateWindow : public Window<QDialog> {
 public:
  explicit UpdateWindow(UpdateSession& session);
  ~UpdateWindow() override;

  void on_window_created() override { on_update_created(); }
  // Closing the window ends the download chain: nothing later addresses a closed window.
  void on_window_destroyed() override;

  void on_update_created();
  void on_update_first_activated();
  void on_update_download_button_clicked();
  void on_update_later_button_clicked();
  void on_update_progress_timer_tick();
  void on_update_finish_timer_tick();
  // The update was refused (a file failed its check, the chain stopped, the installation could
  // not go on): the window says so and offers only closing.
  void show_update_refused();

  QLabel* version_label = nullptr;
  QTextEdit* notes_box = nullptr;
  QPushButton* download_button = nullptr;
  QPushButton* later_button = nullptr;
  QProgressBar* progress_bar = nullptr;
  QLabel* refusal_label = nullptr;
  QTimer* progress_timer = nullptr;
  QTimer* finish_timer = nullptr;

 protected:
  bool event(QEvent* event) override;

 private:
  UpdateSession& session_;
  std::unique_ptr<Ui::UpdateWindow> ui_;
  bool activated_ = false;
};

// The installation stage, on the GUI thread: update_applied := 1, the last file is checked and
// put in place, the replacement script is started, the window closes and the program ends.
// Refused, the window says so and stays until the user closes it, and the program runs on; an
// archive that cannot be unpacked first shows "解压文件 <name> 失败！". The program ends and
// the script runs as the session's hooks say (the event loop's end lets the exit routine run).
void apply_downloaded_update(UpdateSession& session);

}  // namespace vn
