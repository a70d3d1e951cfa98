// Not a test: started by the locale test as a program would start, with the environment it is
// given. Prints the default and the system locale, LC_ALL as the process sees it afterwards,
// and the modification date the file dialog's model shows for the one file in the folder
// named by the argument.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileSystemModel>
#include <QLocale>
#include <QThread>
#include <cstdio>

#include "platform/ui/chinese_ui.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vn::use_chinese_locale();
  QApplication app(argc, argv);
  QFileSystemModel model;
  const QModelIndex folder = model.setRootPath(QString::fromLocal8Bit(argv[1]));
  // The model reads the folder on a thread of its own and fills in the dates afterwards.
  QString date;
  const QDeadlineTimer deadline(30000);
  while (date.isEmpty() && !deadline.hasExpired()) {
    QThread::msleep(5);
    QCoreApplication::processEvents();
    if (model.rowCount(folder) > 0) date = model.index(0, 3, folder).data().toString();
  }
  std::printf("%s\n%s\n%s\n%s\n", qPrintable(QLocale().name()),
              qPrintable(QLocale::system().name()), qgetenv("LC_ALL").constData(),
              date.toUtf8().constData());
  return date.isEmpty() ? 1 : 0;
}
