// "使用说明": a fixed text of usage instructions, kept with the window's definition. The user may
// edit it; the next opening shows the stored text again. Not modal.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/ui/window.h"

class QPlainTextEdit;

namespace Ui {
class HelpWindow;
}

namespace vn {

class HelpWindow : public Window<QWidget> {
 public:
  HelpWindow();
  ~HelpWindow() override;

  QPlainTextEdit* help_text_box = nullptr;

 private:
  std::unique_ptr<Ui::HelpWindow> ui_;
};

}  // namespace vn
