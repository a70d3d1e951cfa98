// How window-free code speaks to the user: notices, questions, a typed line and a file choice.
// Qt-free; the window layer answers it with the program's modal dialogs (dialogs/modal_prompts.h),
// so tests see and answer it as they do every modal.
#pragma once

#include <string>

namespace vn {

enum class NoticeIcon { none, question, warning, information };

// The buttons a notice offers.
enum class NoticeButtons { ok, yes_no, yes_no_cancel };

// The button pressed; cancel also when a Yes/No/Cancel question was closed otherwise.
enum class Button { ok, yes, no, cancel };

struct Notice {
  std::string text;
  std::string title;  // empty: the message box's default title
  NoticeIcon icon = NoticeIcon::none;
  NoticeButtons buttons = NoticeButtons::ok;

  bool operator==(const Notice&) const = default;
};

// What an input box lets the user type.
enum class InputMode { any_text, decimal };

struct FileChoice {
  bool save = false;  // a save dialog, otherwise an open dialog
  std::string title;
  std::string filter;  // "描述|模式"
  std::string default_extension;

  bool operator==(const FileChoice&) const = default;
};

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;
  // Shows the notice; returns the button pressed (ok for a notice that asks nothing).
  virtual Button show(const Notice& notice) = 0;
  // An input box without a title of its own or an initial text. OK stores the typed text in
  // `out` and returns true; Cancel leaves it and returns false.
  virtual bool ask_text(const std::string& prompt, InputMode mode, std::string& out) = 0;
  // A file dialog; the chosen path, or an empty text when cancelled.
  virtual std::string choose_file(const FileChoice& choice) = 0;

  // A notice without an icon, with the default title and an OK button.
  void tell(const std::string& text) { show({text, ""}); }
  // A warning with the default title and an OK button.
  void warn(const std::string& text) { show({text, "", NoticeIcon::warning}); }
};

}  // namespace vn
