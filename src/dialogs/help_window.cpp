#include "dialogs/help_window.h"

#include <QPlainTextEdit>

#include "ui_help_window.h"

namespace vn {

HelpWindow::HelpWindow() : ui_(std::make_unique<Ui::HelpWindow>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(size());
  help_text_box = ui_->编辑框1;

  QFont font;
  // A Kai face at 16 pixels; the later names stand in where the first is not installed.
  font.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"),
                    QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL KaitiM GB")});
  font.setPixelSize(16);
  font.setWeight(QFont::Normal);
  help_text_box->setFont(font);
  QPalette colours = help_text_box->palette();
  colours.setColor(QPalette::Text, QColor(0, 96, 192));
  colours.setColor(QPalette::Base, QColor(246, 246, 246));
  help_text_box->setPalette(colours);
}

HelpWindow::~HelpWindow() = default;

}  // namespace vn
