#include "app/program.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "app/embedded_zip_library.h"
#include "app/main_window.h"
#include "platform/ui/modal.h"
#include "platform/ui/window.h"
#include "platform/xlsx/xlsx_workbook.h"
#include "settings/program_config.h"
#include "update/update_session.h"

namespace vn {
namespace {

// Built on first use, so a routine can be added even while static objects of other files are being
// initialised.
std::vector<void (*)()>& exit_routines() {
  static std::vector<void (*)()> routines;
  return routines;
}

// True only between the creation of the globals and the exit routine; it makes program_exit do
// nothing before or after that span.
bool exit_routine_due = false;

// Error codes shown with a run-time error.
constexpr int kErrorOutOfRange = 9;
constexpr int kErrorOutOfMemory = 7;
constexpr int kErrorOther = 1;

// Deletes windows whose close has queued their deletion, also outside an event loop.
void delete_closed_windows() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // terminate can also be called with no exception in flight, and rethrowing would then fail,
  // hence the test. The second report is reached only in that case.
  std::set_terminate([] {
    if (std::current_exception()) report_current_exception();
    report_runtime_error(kErrorOther, "terminate");
  });
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Does not return, so this branch needs no result.
    report_current_exception();
  }
}

std::string runtime_error_text(int code, const std::string& message) {
  return "运行时出错!\n错误代码：" + std::to_string(code) + "\n错误信息：" + message;
}

void report_runtime_error(int code, const std::string& message) {
  // Without a QApplication no box can be shown, and the process ends with the exit code alone.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    message_box(QString::fromStdString(runtime_error_text(code, message)), QString(), kIconError);
  std::_Exit(-1);
}

void report_current_exception() {
  try {
    // Rethrows the exception being handled so that its type can be sorted below. The two specific
    // types come before std::exception, their base, which would otherwise take them.
    throw;
  } catch (const std::out_of_range& error) {
    report_runtime_error(kErrorOutOfRange, error.what());
  } catch (const std::bad_alloc& error) {
    report_runtime_error(kErrorOutOfMemory, error.what());
  } catch (const std::exception& error) {
    report_runtime_error(kErrorOther, error.what());
  } catch (...) {
    report_runtime_error(kErrorOther, "unknown");
  }
}

void add_exit_routine(void (*routine)()) { exit_routines().push_back(routine); }

void program_exit() {
  if (!exit_routine_due) return;
  exit_routine_due = false;
  xlsx_writer_exit();
  for (void (*routine)() : exit_routines()) routine();
}

void run_module_initialisers() { load_embedded_zip_library(); }

int program_start() {
  const QString folder = QCoreApplication::applicationDirPath();
  QDir::setCurrent(folder);
  return program_start(folder.toStdString());
}

int program_start(const std::string& program_folder) {
  try {
    exit_routine_due = true;
    run_module_initialisers();
    // Shared with the update check, whose thread may outlive the exit routine.
    const auto update_session = std::make_shared<UpdateSession>();
    {
      ProgramContext context;
      context.program_folder = program_folder;
      const ProgramConfig config = read_program_config(program_folder);
      context.builtin_database_password = config.builtin_database_password;
      // The file holds a password in the clear: say once when others may read it.
      if (const std::string warning = readable_password_warning(program_folder, config);
          !warning.empty())
        std::fprintf(stderr, "%s\n", warning.c_str());
      if (load_window<MainWindow>(nullptr, false, context, update_session)) QApplication::exec();
      delete_closed_windows();
      // A window that outlived the loop must not outlive the context it points to.
      if (MainWindow* left = live_window<MainWindow>()) delete left;
    }
    // A download still running is abandoned.
    update_session->end_downloads();
    program_exit();
    return 0;
  } catch (...) {
    report_current_exception();
  }
}

}  // namespace vn
