/*
 * Drives ModalPrompts through its notice, text and file calls and checks both directions: which
 * modal request each call raises, and how the answer returns in the prompt's own types. A
 * ModalResponder stands in for the user. Answers are queued on it before the call that consumes
 * them, and the requests it recorded are read afterwards through shown(). Text, title, icon,
 * buttons, input mode and file filter are therefore compared as data, without a person at the
 * screen.
 */
#include "dialogs/modal_prompts.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>

#include "platform/ui/modal.h"

namespace vn {
namespace {

// Each notice becomes the message box it names, and the button pressed comes back as the one
// button enum.
TEST(ModalPrompts, NoticesAreMessageBoxesAndTheirButtonsComeBack) {
  struct Case {
    const char* what;
    Notice notice;
    int pressed;  // the responder's answer, in the message box's codes
    QString title;
    int icon;
    QStringList buttons;
    Button answer;
  };
  const QStringList ok{QStringLiteral("确定")};
  const QStringList yes_no{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")};
  const QStringList yes_no_cancel{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"),
                                  QStringLiteral("取消")};
  // A notice with an empty title is expected under "信息：", while a given title such as "提示：" comes
  // through unchanged. The "plain" row sets neither icon nor buttons, so it also pins the
  // defaults: no icon and a single OK button.
  const Case cases[] = {
      {"plain", {"请选择", ""}, kButtonOk, QStringLiteral("信息："), kIconNone, ok, Button::ok},
      {"warning",
       {"删除失败", "", NoticeIcon::warning},
       kButtonOk,
       QStringLiteral("信息："),
       kIconWarning,
       ok,
       Button::ok},
      {"information with a title",
       {"请打开考勤表", "提示：", NoticeIcon::information},
       kButtonOk,
       QStringLiteral("提示："),
       kIconInformation,
       ok,
       Button::ok},
      {"Yes/No, Yes",
       {"确定吗？", "", NoticeIcon::warning, NoticeButtons::yes_no},
       kButtonYes,
       QStringLiteral("信息："),
       kIconWarning,
       yes_no,
       Button::yes},
      {"Yes/No, No",
       {"确定吗？", "", NoticeIcon::warning, NoticeButtons::yes_no},
       kButtonNo,
       QStringLiteral("信息："),
       kIconWarning,
       yes_no,
       Button::no},
      {"Yes/No/Cancel, Yes",
       {"保存吗？", "询问：", NoticeIcon::question, NoticeButtons::yes_no_cancel},
       kButtonYes,
       QStringLiteral("询问："),
       kIconQuestion,
       yes_no_cancel,
       Button::yes},
      {"Yes/No/Cancel, No",
       {"保存吗？", "询问：", NoticeIcon::question, NoticeButtons::yes_no_cancel},
       kButtonNo,
       QStringLiteral("询问："),
       kIconQuestion,
       yes_no_cancel,
       Button::no},
      {"Yes/No/Cancel, Cancel",
       {"保存吗？", "询问：", NoticeIcon::question, NoticeButtons::yes_no_cancel},
       kButtonCancel,
       QStringLiteral("询问："),
       kIconQuestion,
       yes_no_cancel,
       Button::cancel},
  };
  ModalPrompts prompts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new responder for each row keeps shown() down to this row's box, so the size check below
    // means one box per show().
    ModalResponder responder;
    responder.answer_message(c.pressed);
    EXPECT_EQ(prompts.show(c.notice), c.answer);
    // This must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(responder.shown().size(), 1u);
    const ModalRequest& box = responder.shown().front();
    EXPECT_EQ(box.kind, ModalKind::message_box);
    EXPECT_EQ(box.text.toStdString(), c.notice.text);
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.buttons, c.buttons);
  }
}

TEST(ModalPrompts, TypedTextAndFileChoicesGoThroughTheModalDialogs) {
  ModalPrompts prompts;
  ModalResponder responder;
  std::string typed = "旧";
  // Answers are used up in the order they were queued: "12.5" goes to the first ask_text, the
  // cancellation to the second.
  responder.answer_input(QStringLiteral("12.5")).cancel_input();
  EXPECT_TRUE(prompts.ask_text("输入要计算的值", InputMode::decimal, typed));
  EXPECT_EQ(typed, "12.5");
  EXPECT_FALSE(prompts.ask_text("输入列标题：", InputMode::any_text, typed));
  EXPECT_EQ(typed, "12.5") << "Cancel leaves the text";
  const std::vector<ModalRequest> inputs = responder.shown(ModalKind::input_box);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].mode, kInputDecimal);
  EXPECT_EQ(inputs[1].mode, kInputText);
  EXPECT_EQ(inputs[1].text, QStringLiteral("输入列标题："));

  // An empty path is how the responder plays a cancelled file dialog, and choose_file passes it on
  // as an empty string.
  responder.answer_file(QStringLiteral("/tmp/表.kqb")).answer_file(QString());
  EXPECT_EQ(prompts.choose_file({true, "保存", "考勤表(*.kqb)|*.kqb", "kqb"}), "/tmp/表.kqb");
  EXPECT_EQ(prompts.choose_file({false, "打开", "考勤表(*.kqb)|*.kqb", ""}), "");
  // Asking by kind leaves out the two input boxes the same responder recorded earlier, so 2 counts
  // file dialogs alone.
  const std::vector<ModalRequest> files = responder.shown(ModalKind::file_dialog);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].file_kind, FileDialogKind::save);
  EXPECT_EQ(files[0].title, QStringLiteral("保存"));
  EXPECT_EQ(files[0].filter, QStringLiteral("考勤表(*.kqb)|*.kqb"));
  EXPECT_EQ(files[0].default_extension, QStringLiteral("kqb"));
  EXPECT_EQ(files[1].file_kind, FileDialogKind::open);
}

}  // namespace
}  // namespace vn
