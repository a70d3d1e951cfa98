// Not a test: started by the locale test as a program would start, with the environment it is
// given. Prints the default and the system locale, LC_ALL as the process sees it afterwards,
// and the modification date the file dialog's model shows for the one file in the folder
// named by the argument.
#include <QApplication>
#include <QFileSystemModel>
#include <QLocale>
#include <cstdio>

#include "platform/ui/chinese_ui.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  vn::use_chinese_locale();
  QApplication app(argc, argv);
  QFileSystemModel model;
  const QModelIndex folder = model.setRootPath(QString::fromLocal8Bit(argv[1]));
  QString date;
  for (int i = 0; i < 2000 && date.isEmpty(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (model.rowCount(folder) > 0) date = model.index(0, 3, folder).data().toString();
  }
  std::printf("%s\n%s\n%s\n%s\n", qPrintable(QLocale().name()),
              qPrintable(QLocale::system().name()), qgetenv("LC_ALL").constData(),
              date.toUtf8().constData());
  return date.isEmpty() ? 1 : 0;
}
