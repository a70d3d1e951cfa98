/*
 * Runs work directly on the GUI thread, or when no application object exists, and otherwise queues
 * it there and waits.
 */
#include "platform/ui/gui_thread.h"

#include <QCoreApplication>
#include <QThread>

namespace vn {

bool on_gui_thread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void run_on_gui_thread(const std::function<void()>& fn) {
  if (on_gui_thread()) {
    fn();
    return;
  }
  // Capturing fn by reference works because this call returns only after fn has run.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

}  // namespace vn
