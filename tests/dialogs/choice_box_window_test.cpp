#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "dialogs/choice_box_window.h"
#include "platform/ui/modal.h"

namespace vn {
namespace {

// What one choice box showed while it was open.
struct Seen {
  QString title, text;
  QSize window, label;
  QPushButton* buttons[3] = {};
  QString captions[3];
  bool visible[3] = {};
  QPoint positions[3];
  std::int16_t style = 0;   // as the window held it
  std::int16_t answer = 0;  // the window's answer once the button was pressed
};

// Answers the next choice box by driving it: press button 1..3, 0 for the close box, -1 for
// Escape.
void answer(ModalResponder& responder, int button, Seen* seen = nullptr) {
  responder.answer_window([button, seen](QWidget* window) {
    auto* box = static_cast<ChoiceBoxWindow*>(window);
    QPushButton* buttons[3] = {box->button_1, box->button_2, box->button_3};
    if (seen) {
      seen->title = box->windowTitle();
      seen->text = box->text_label->text();
      seen->window = box->size();
      seen->label = box->text_label->size();
      for (int i = 0; i < 3; ++i) {
        seen->buttons[i] = buttons[i];
        seen->captions[i] = buttons[i]->text();
        seen->visible[i] = buttons[i]->isVisible();
        seen->positions[i] = buttons[i]->pos();
      }
    }
    if (button >= 1) buttons[button - 1]->click();
    if (seen) {
      seen->style = box->request().choice_box_style;
      seen->answer = box->choice_box_result();
    }
    if (button == 0) box->close();
    if (button == -1) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
    }
  });
}

class ChoiceBoxWindowTest : public ::testing::Test {};

TEST_F(ChoiceBoxWindowTest, EachStyleShowsItsButtonsAndReturnsThePressedOne) {
  struct Case {
    int style;
    int press;
    bool visible_2, visible_3;
    int left_1;
  };
  const Case cases[] = {
      {0, 1, false, false, 100},
      {1, 1, false, false, 100},
      {2, 2, true, false, 55},
      {3, 3, true, true, 20},
  };
  for (const Case& c : cases) {
    ModalResponder responder;
    Seen seen;
    answer(responder, c.press, &seen);
    EXPECT_EQ(
        show_choice_box("确定添加吗？", "信息", c.style, {}, {}, c.style == 3 ? "不再提醒" : ""),
        c.press)
        << c.style;
    EXPECT_TRUE(seen.visible[0]);
    EXPECT_EQ(seen.visible[1], c.visible_2) << c.style;
    EXPECT_EQ(seen.visible[2], c.visible_3) << c.style;
    EXPECT_EQ(seen.positions[0], QPoint(c.left_1, 99)) << c.style;
    EXPECT_EQ(seen.captions[0], "确定(&Y)");
    EXPECT_EQ(seen.captions[1], "取消(&N)");
    if (c.style == 2) {
      EXPECT_EQ(seen.positions[1], QPoint(145, 99));
    }
    if (c.style == 3) {
      EXPECT_EQ(seen.captions[2], "不再提醒");
      EXPECT_EQ(seen.positions[2], QPoint(100, 99));  // in the middle
      EXPECT_EQ(seen.positions[1], QPoint(180, 99));
    }
    EXPECT_EQ(seen.window, QSize(271, 137)) << "a short line keeps the design size";
    EXPECT_EQ(seen.text, "确定添加吗？");
  }
}

TEST_F(ChoiceBoxWindowTest, ClosingWithoutAButtonReturnsZeroAfterAnEarlierAnswer) {
  ModalResponder responder;
  answer(responder, 3);
  answer(responder, 0);
  answer(responder, -1);
  responder.answer_window([](QWidget*) {});  // presses nothing and leaves it open
  EXPECT_EQ(show_choice_box("a", "", 3), 3);
  EXPECT_EQ(show_choice_box("a", "", 3), 0);
  EXPECT_EQ(show_choice_box("a", "", 3), 0) << "Escape";
  EXPECT_EQ(show_choice_box("a", "", 3), 0) << "left open: closed by the responder";
}

TEST_F(ChoiceBoxWindowTest, TitleAndCaptionsBelongToOneCallOnly) {
  ModalResponder responder;
  Seen first, second;
  answer(responder, 1, &first);
  answer(responder, 1, &second);
  show_choice_box("第一", "", 3, "是", "否", "不再提醒");
  show_choice_box("第二", "信息", 3);
  EXPECT_EQ(first.title, "信息：");
  EXPECT_EQ(first.captions[0], "是");
  EXPECT_EQ(first.captions[1], "否");
  EXPECT_EQ(first.captions[2], "不再提醒");
  EXPECT_EQ(second.title, "信息");
  EXPECT_EQ(second.captions[0], "确定(&Y)");
  EXPECT_EQ(second.captions[1], "取消(&N)");
  EXPECT_EQ(second.captions[2], "重试(&C)");
  EXPECT_EQ(second.style, 3);
  EXPECT_EQ(second.answer, 1);
}

TEST_F(ChoiceBoxWindowTest, WindowAndLabelFollowTheMeasuredText) {
  std::int16_t unused = 0;
  ChoiceBoxWindow probe({}, unused);
  const QFontMetrics metrics(probe.text_label->font());
  const QString wide_line(80, QLatin1Char('W'));
  const QString text = QStringLiteral("abcdefghijklmno\r\n") + wide_line + QStringLiteral("\r\nx");

  int width = 0, height = 0;
  measure_text_block(probe.text_label, text, width, height);
  EXPECT_EQ(width, metrics.horizontalAdvance(wide_line));
  EXPECT_EQ(height, (metrics.height() + 1) * 3);
  measure_text_block(probe.text_label, QStringLiteral("abcdefghijklmno\r\n十个汉字十个汉字十个"),
                     width, height);
  EXPECT_EQ(width, metrics.horizontalAdvance(QStringLiteral("十个汉字十个汉字十个")))
      << "20 bytes beat 15";

  measure_text_block(probe.text_label, text, width, height);
  ASSERT_GT(width, 256);
  ASSERT_GT(height, 40);
  ModalResponder responder;
  Seen seen;
  answer(responder, 2, &seen);
  EXPECT_EQ(show_choice_box(text.toStdString(), "", 2), 2);
  const int label_width = 5 * width / 6, label_height = 3 * height / 2;
  EXPECT_EQ(seen.label, QSize(label_width, label_height));
  EXPECT_EQ(seen.window, QSize(label_width + 8, label_height + 40));
  // Buttons laid out on the new size.
  const int middle = (label_width + 8) / 2;
  EXPECT_EQ(seen.positions[0], QPoint(middle - 80, label_height + 40 - 38));
  EXPECT_EQ(seen.positions[1], QPoint(middle + 10, label_height + 40 - 38));
  EXPECT_EQ(seen.text, QStringLiteral("abcdefghijklmno\n") + wide_line + QStringLiteral("\nx"));
}

}  // namespace
}  // namespace vn
