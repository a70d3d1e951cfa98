// The window-free routines' prompts answered with the program's modal dialogs of platform/ui.
#pragma once

#include <QPointer>
#include <QWidget>

#include "session/user_prompts.h"

namespace vn {

class ModalPrompts : public UserPrompts {
 public:
  // File dialogs open over `owner` while it lives (none: over no window).
  explicit ModalPrompts(QWidget* owner = nullptr) : owner_(owner) {}

  Button show(const Notice& notice) override;
  bool ask_text(const std::string& prompt, InputMode mode, std::string& out) override;
  std::string choose_file(const FileChoice& choice) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace vn
