// Entry and exit of the program, and the run-time error handler.
#pragma once

#include <QApplication>
#include <string>

namespace vn {

// The application object: an exception that escapes an event handler is a run-time error.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The program's entry, called once the application object exists. Makes the program folder
// the current directory, creates the global state, runs the module initialisers, loads the
// main window (whose created handler is the start-up sequence) and runs the event loop until
// the last window is gone. Returns 0; also 0 when start-up ended before the main window was
// shown. The exit routine has run when it returns.
int program_start();
// The same with the given program folder, which is not made the current directory.
int program_start(const std::string& program_folder);

// The exit routine: frees the global state, then runs the routines added with add_exit_routine
// in the order they were added. Harmless when it has run already.
void program_exit();
void add_exit_routine(void (*routine)());

// The module initialisers in their fixed order.
void run_module_initialisers();

// "运行时出错!" with the lines "错误代码：" and "错误信息：".
std::string runtime_error_text(int code, const std::string& message);
// Shows the run-time error and ends the process with exit code -1; exit routines do not run.
[[noreturn]] void report_runtime_error(int code, const std::string& message);
// Reports the exception being handled (call inside a catch block).
[[noreturn]] void report_current_exception();

}  // namespace vn
