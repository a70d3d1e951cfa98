// The choice box: the program's own modal message window with up to three buttons whose
// captions the caller may replace. It answers with the number of the button pressed.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

class QLabel;
class QPushButton;
class QResizeEvent;

namespace Ui {
class ChoiceBoxWindow;
}

namespace vn {

// Shows the choice box modally with no owner and returns the button pressed: 1, 2 or 3, or 0
// when the window was closed another way. Style is the number of buttons (0 counts as 1); an
// empty title shows "信息："; an empty caption keeps the design caption ("确定(&Y)", "取消(&N)",
// "重试(&C)").
std::int16_t show_choice_box(std::string_view text, std::string_view title = {}, int style = 1,
                             std::string_view caption_1 = {}, std::string_view caption_2 = {},
                             std::string_view caption_3 = {});

// The width and height in pixels of a text as the choice box lays it out on `window`: the
// longest line (by GBK bytes, lines split at CR LF) measured in the window's font, and one
// extent height plus a pixel for each line.
void measure_text_block(const QWidget* window, const QString& text, int& width, int& height);

// What one choice box shows.
struct ChoiceBoxRequest {
  std::string choice_box_title;
  std::string choice_box_text;
  std::string choice_box_caption_1;
  std::string choice_box_caption_2;
  std::string choice_box_caption_3;
  std::int16_t choice_box_style = 1;
};

class ChoiceBoxWindow : public Window<QDialog> {
 public:
  // The window writes its answer to choice_box_result, which outlives it: 0 from the moment it
  // opens, the pressed button's number once one is pressed.
  ChoiceBoxWindow(ChoiceBoxRequest request, std::int16_t& choice_box_result);
  ~ChoiceBoxWindow() override;

  const ChoiceBoxRequest& request() const { return request_; }
  std::int16_t choice_box_result() const { return choice_box_result_; }

  void on_window_created() override { on_choice_box_created(); }

  void on_choice_box_created();
  void on_choice_box_resized();
  // For all three buttons; the sender's tag is the answer.
  void on_choice_box_button_1_clicked(QWidget* sender);

  QLabel* text_label = nullptr;
  QPushButton* button_1 = nullptr;
  QPushButton* button_2 = nullptr;
  QPushButton* button_3 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<Ui::ChoiceBoxWindow> ui_;
  ChoiceBoxRequest request_;
  std::int16_t& choice_box_result_;
};

}  // namespace vn
