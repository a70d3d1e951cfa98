#include <QApplication>
#include <QMainWindow>

#include "app/globals.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vn::init_globals();
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("员工Vornetic"));
  window.resize(1024, 768);
  window.show();
  const int code = app.exec();
  vn::free_globals();
  return code;
}
