#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "dialogs/about_window.h"
#include "dialogs/help_window.h"
#include "platform/text/text.h"
#include "platform/ui/modal.h"

namespace vn {
namespace {

struct AboutSeen {
  QString title, version, credits, contact, home;
  QSize size;
  bool fixed = false, tool = false, minimise = false, modal = false;
};

// Opens the about window modally; `drive` runs while it is open.
AboutSeen open_about(std::function<void(AboutWindow*)> drive = {}) {
  ModalResponder responder;
  AboutSeen seen;
  responder.answer_window([&](QWidget* window) {
    auto* about = static_cast<AboutWindow*>(window);
    seen.title = about->windowTitle();
    seen.version = about->version_label->text();
    seen.credits = about->credits_label->text();
    seen.contact = about->contact_link->text();
    seen.home = about->home_link->text();
    seen.size = about->size();
    seen.fixed = about->minimumSize() == about->maximumSize();
    seen.tool = (about->windowFlags() & Qt::WindowType_Mask) == Qt::Tool;
    seen.minimise = about->windowFlags() & Qt::WindowMinimizeButtonHint;
    seen.modal = QApplication::activeModalWidget() == about;
    if (drive) drive(about);
  });
  EXPECT_EQ(load_window<AboutWindow>(nullptr, true), nullptr) << "returns once closed";
  EXPECT_EQ(responder.shown(ModalKind::window).size(), 1u);
  EXPECT_EQ(live_window<AboutWindow>(), nullptr);
  return seen;
}

class AddressLog {
 public:
  AddressLog() {
    previous_ = set_web_address_opener([this](const QString& a) { opened << a; });
  }
  ~AddressLog() { set_web_address_opener(std::move(previous_)); }
  QStringList opened;

 private:
  WebAddressOpener previous_;
};

TEST(AboutWindow, ShowsVersionCreditsAndLinksEveryTime) {
  const AboutSeen first = open_about();
  EXPECT_EQ(first.title, "关于");
  EXPECT_EQ(first.version, "版本：1.2.0.0");
  EXPECT_FALSE(first.credits.isEmpty());
  EXPECT_FALSE(first.contact.isEmpty());
  EXPECT_FALSE(first.home.isEmpty());
  EXPECT_EQ(first.size, QSize(241, 130));
  EXPECT_TRUE(first.fixed);
  EXPECT_TRUE(first.tool) << "narrow title bar";
  EXPECT_FALSE(first.minimise);
  EXPECT_TRUE(first.modal);

  const AboutSeen second = open_about();
  EXPECT_EQ(second.version, first.version);
  EXPECT_EQ(second.credits, first.credits);
  EXPECT_EQ(second.contact, first.contact);
  EXPECT_EQ(second.home, first.home);
}

TEST(AboutWindow, ALinkOpensItsAddressOnALeftButtonReleasedOverIt) {
  AddressLog log;
  open_about([&](AboutWindow* about) {
    QTest::mouseClick(about->home_link, Qt::LeftButton);
    QTest::mouseClick(about->contact_link, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseClick(about->home_link, Qt::RightButton);
    // Pressed on the link, released away from it.
    QTest::mousePress(about->contact_link, Qt::LeftButton);
    QTest::mouseRelease(about->contact_link, Qt::LeftButton, {},
                        QPoint(-5, about->contact_link->height() + 5));
    QTest::mouseClick(about->credits_label, Qt::LeftButton);
  });
  ASSERT_EQ(log.opened.size(), 2) << log.opened.join(" ").toStdString();
  EXPECT_TRUE(log.opened[0].startsWith("https://")) << log.opened[0].toStdString();
  EXPECT_TRUE(log.opened[1].startsWith("https://")) << log.opened[1].toStdString();
  EXPECT_NE(log.opened[0], log.opened[1]);
}

// The executable's own bytes.
QByteArray program_bytes() {
  QFile self(QStringLiteral("/proc/self/exe"));
  EXPECT_TRUE(self.open(QIODevice::ReadOnly));
  return self.readAll();
}

TEST(AboutWindow, ItsTextsAreNotStoredInTheClear) {
  AddressLog log;
  const AboutSeen seen = open_about([](AboutWindow* about) {
    QTest::mouseClick(about->home_link, Qt::LeftButton);
    QTest::mouseClick(about->contact_link, Qt::LeftButton);
  });
  ASSERT_EQ(log.opened.size(), 2);
  const QByteArray program = program_bytes();
  ASSERT_FALSE(program.isEmpty());
  for (const QString& text :
       {seen.credits, seen.contact, seen.home, log.opened[0], log.opened[1]}) {
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_GE(utf8.size(), 8) << "long enough to be found only where it was stored";
    EXPECT_EQ(program.indexOf(utf8), -1) << text.toStdString();
    EXPECT_EQ(program.indexOf(utf16), -1) << text.toStdString();
  }
}

TEST(SealedText, GivesBackEveryByte) {
  static constexpr auto empty = sealed::seal("");
  static constexpr auto mixed = sealed::seal("版本 v1.2 \t ~ 主页\x7f");
  EXPECT_EQ(sealed::unseal(empty), "");
  EXPECT_EQ(sealed::unseal(mixed), "版本 v1.2 \t ~ 主页\x7f");
  const std::string_view stored(reinterpret_cast<const char*>(mixed.bytes.data()),
                                mixed.bytes.size());
  EXPECT_EQ(stored.find("v1.2"), std::string_view::npos);
}

class HelpWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HelpWindow* open = live_window<HelpWindow>()) close(open);
  }
  static void close(HelpWindow* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(HelpWindowTest, ShowsTheStoredInstructions) {
  HelpWindow* window = load_window<HelpWindow>(nullptr, false);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "使用说明");
  EXPECT_EQ(window->size(), QSize(446, 432));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

  QPlainTextEdit* box = window->help_text_box;
  EXPECT_EQ(box->objectName(), "编辑框1");
  EXPECT_EQ(box->geometry(), QRect(0, 0, 440, 400));
  EXPECT_FALSE(box->isReadOnly());
  EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(box->palette().color(QPalette::Text), QColor(0, 96, 192));
  EXPECT_EQ(box->palette().color(QPalette::Base), QColor(246, 246, 246));
  EXPECT_EQ(box->font().families().value(0), "楷体_GB2312");
  EXPECT_EQ(box->font().pixelSize(), 16);
  EXPECT_EQ(box->font().weight(), QFont::Normal);

  // Twelve lines joined by CR LF: an empty one, then six indented paragraphs with an empty line
  // between them, the last without a line break.
  QString text = box->toPlainText();
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 12);
  for (int i = 0; i < 12; ++i) {
    if (i % 2 == 0) {
      EXPECT_EQ(lines[i], "") << i;
    } else {
      EXPECT_TRUE(lines[i].startsWith("    ") && lines[i][4] != ' ') << i;
    }
  }
  EXPECT_TRUE(lines[1].startsWith("    软件首次启动时会弹出个输入框"));
  EXPECT_TRUE(lines[11].endsWith("打开还原备份对话框进行还原操作。"));
  EXPECT_EQ(gbk_byte_length(text.toStdString()), 789u);
}

// In the Kai face the text is taller than the box: a scroll bar brings the last paragraph in.
TEST_F(HelpWindowTest, TheLastParagraphCanBeScrolledIntoView) {
  HelpWindow* window = load_window<HelpWindow>(nullptr, false);
  ASSERT_NE(window, nullptr);
  QPlainTextEdit* box = window->help_text_box;
  EXPECT_TRUE(QFontInfo(box->font()).family().contains(QStringLiteral("Kai")))
      << QFontInfo(box->font()).family().toStdString();
  QCoreApplication::processEvents();
  QScrollBar* bar = box->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the text fits the box; nothing to show here";
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "lines wrap";

  bar->setValue(bar->maximum());
  QTextCursor end(box->document());
  end.movePosition(QTextCursor::End);
  const QRect last = box->cursorRect(end);
  EXPECT_TRUE(box->viewport()->rect().contains(last)) << last.y();
}

TEST_F(HelpWindowTest, OpeningAgainKeepsTheEditsUntilClosed) {
  HelpWindow* window = load_window<HelpWindow>(nullptr, false);
  ASSERT_NE(window, nullptr);
  const QString stored = window->help_text_box->toPlainText();
  window->help_text_box->selectAll();
  QTest::keyClicks(window->help_text_box, "my notes");
  EXPECT_EQ(load_window<HelpWindow>(nullptr, false), window) << "only brought to the front";
  EXPECT_EQ(window->help_text_box->toPlainText(), "my notes");

  close(window);
  EXPECT_EQ(live_window<HelpWindow>(), nullptr);
  HelpWindow* again = load_window<HelpWindow>(nullptr, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->help_text_box->toPlainText(), stored);
}

}  // namespace
}  // namespace vn
