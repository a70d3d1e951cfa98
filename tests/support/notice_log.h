// A UserPrompts that keeps every notice the routines show and answers their questions from a
// queue, for tests of window-free code without message boxes.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "session/user_prompts.h"

namespace vn::test_support {

// Every notice shown, answered from a queue (No when it runs out). Input boxes and file dialogs
// are cancelled.
class NoticeLog : public UserPrompts {
 public:
  Button show(const Notice& notice) override {
    shown.push_back(notice);
    if (answers.empty()) return Button::no;
    const Button answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool ask_text(const std::string& /*prompt*/, InputMode /*mode*/, std::string& /*out*/) override {
    return false;
  }
  std::string choose_file(const FileChoice& /*choice*/) override { return {}; }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Notice& n : shown) out.push_back(n.text);
    return out;
  }
  std::vector<Notice> shown;
  std::deque<Button> answers;
};

}  // namespace vn::test_support
