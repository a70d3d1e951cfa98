/*
 * Opens the wage window over a test sheet, fills its boxes as a user would and checks the grid,
 * the messages and the stored settings. The window takes its starting values from the settings and
 * the clock when it is loaded, so a test sets those first. Computing reads the boxes directly,
 * while the settings are written only when the window closes. A responder answers the messages
 * that a click on the compute button brings up, since they are modal and would otherwise keep the
 * click from returning.
 */
#include "wages/wage_window.h"
#include "support/sheet_binding.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "platform/profile/profile.h"
#include "platform/text/clock.h"
#include "platform/ui/modal.h"
#include "support/sheet_fixture.h"

namespace vn {
namespace {

using test_support::Rec;

class WageWindowTest : public test_support::SheetFixture {
 protected:
  // The window goes first: closing it writes to the settings file named in the context, which
  // belongs to the base fixture.
  void TearDown() override {
    close_window();
    clock_set(std::nullopt);
    test_support::SheetFixture::TearDown();
  }
  WageWindow* open_window() {
    window = load_window<WageWindow>(nullptr, false, context);
    return window;
  }
  // Does nothing without a window, so TearDown can call it after a test that has closed its own.
  // The deferred delete is sent by hand, and the pointer is cleared because its target is then
  // gone.
  void close_window() {
    if (window == nullptr) return;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window = nullptr;
  }
  // The fallback text keeps a key that was not written apart from one stored with an empty value.
  std::string stored(const char* key) const {
    return ini_read(context.settings_path, "peizhi", key, "(missing)");
  }
  // Moves the focus away from the box, as pressing another control does.
  static void leave(QLineEdit* box, QWidget* next) {
    // The box must have the focus before it can lose it; without this line there would be no
    // focus-out for the window to react to.
    box->setFocus();
    next->setFocus();
  }

  WageWindow* window = nullptr;
};

TEST_F(WageWindowTest, OpensWithDefaultsAndThePreviousMonth) {
  clock_set(DateTimeParts{2024, 3, 15, 10, 0, 0});
  ASSERT_NE(open_window(), nullptr);
  EXPECT_EQ(window->windowTitle(), "计算工资");
  EXPECT_EQ(window->size(), QSize(412, 227));
  for (QLineEdit* box :
       {window->regular_rate_box, window->overtime_rate_box, window->piece_price_box,
        window->absence_deduction_box, window->late_deduction_box, window->leave_deduction_box})
    EXPECT_EQ(box->text(), "0") << box->objectName().toStdString();
  EXPECT_EQ(window->piece_unit_box->text(), "1");
  EXPECT_EQ(window->year_combo->currentText(), "2024");
  EXPECT_EQ(window->month_combo->currentText(), "2");
  EXPECT_EQ(window->day_combo->currentText(), "");
  EXPECT_EQ(window->employee_combo->currentText(), "所有");
  EXPECT_EQ(window->year_combo->itemText(1), "2011");
  EXPECT_EQ(window->day_combo->count(), 32);

  close_window();
  // In January the month stays at 1 and the year at 2025; the window does not step back to
  // December of the year before.
  clock_set(DateTimeParts{2025, 1, 10, 10, 0, 0});
  ASSERT_NE(open_window(), nullptr);
  EXPECT_EQ(window->year_combo->currentText(), "2025");
  EXPECT_EQ(window->month_combo->currentText(), "1");
}

TEST_F(WageWindowTest, RatesAreStoredAsTheBoxesHoldThemWhenTheWindowCloses) {
  ASSERT_TRUE(ini_write(context.settings_path, "peizhi", "zhenban", "12"));
  ASSERT_NE(open_window(), nullptr);
  EXPECT_EQ(window->regular_rate_box->text(), "12");
  window->activateWindow();
  // Focus changes reach the boxes only in an active window, and the rewriting checked below
  // happens when a box loses the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  // Set without entering and leaving the box, so the empty text is stored just as it stands.
  window->piece_unit_box->setText("");
  window->overtime_rate_box->setText("20.50");
  leave(window->overtime_rate_box, window->compute_button);
  EXPECT_EQ(window->overtime_rate_box->text(), "20.5");
  // Leaving a box rewrites a zero as empty, just as 20.50 became 20.5. The untouched leave box
  // keeps its "0" and is stored that way.
  window->late_deduction_box->setText("0");
  leave(window->late_deduction_box, window->compute_button);
  EXPECT_EQ(window->late_deduction_box->text(), "");
  // Not written before the window closes.
  EXPECT_EQ(stored("jiaban"), "(missing)");
  QTest::mouseClick(window->close_button, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  window = nullptr;
  EXPECT_EQ(stored("jijiandanwei"), "");
  EXPECT_EQ(stored("jiaban"), "20.5");
  EXPECT_EQ(stored("chidaoKC"), "");
  EXPECT_EQ(stored("zhenban"), "12");
  EXPECT_EQ(stored("qinjiaKC"), "0");

  ASSERT_NE(open_window(), nullptr);
  // A stored empty unit comes back empty; the default of 1 serves only when the key is missing.
  EXPECT_EQ(window->piece_unit_box->text(), "");
  EXPECT_EQ(window->overtime_rate_box->text(), "20.5");

  // Closed by its title bar, without "计算": the typed rate is stored all the same.
  window->leave_deduction_box->setText("7");
  close_window();
  EXPECT_EQ(stored("qinjiaKC"), "7");
  EXPECT_EQ(stored("jiaban"), "20.5");
}

TEST_F(WageWindowTest, ComputeUsesTheBoxesAsTheyStand) {
  add({{.name = "张三", .regular = "160", .overtime = "10", .pieces = "10", .late = "30"}});
  ASSERT_NE(open_window(), nullptr);
  window->year_combo->setEditText("2018");
  window->month_combo->setEditText("11");
  // These texts are set without leaving a box or closing the window, so the result shows that the
  // click reads the boxes and not the settings.
  window->regular_rate_box->setText("20");
  window->overtime_rate_box->setText("30");
  window->piece_unit_box->setText("5");
  window->piece_price_box->setText("2");
  window->late_deduction_box->setText("0.5");
  ModalResponder responder;
  QTest::mouseClick(window->compute_button, Qt::LeftButton);
  EXPECT_TRUE(responder.messages().isEmpty());
  EXPECT_EQ(row_texts(1, 0, 2), (std::vector<std::string>{"1", "张三", "2018年11月"}));
  EXPECT_EQ(row_texts(1, 9, 14),
            (std::vector<std::string>{"3200", "300", "4", "3504", "15", "3489"}));
  // Changed rates count at once.
  window->regular_rate_box->setText("10");
  QTest::mouseClick(window->compute_button, Qt::LeftButton);
  EXPECT_EQ(cell(1, 9), "1600");
}

// A piece price over a piece unit of 0 would give every row an infinite wage: the window says
// so and computes nothing. Without a price the unit is not used and the wages are computed.
TEST_F(WageWindowTest, APieceUnitOfZeroIsRefusedWhenAPriceCounts) {
  add({{.name = "张三", .regular = "160", .pieces = "10"}});
  ASSERT_NE(open_window(), nullptr);
  window->year_combo->setEditText("2018");
  window->month_combo->setEditText("11");
  window->regular_rate_box->setText("20");
  struct Case {
    const char* unit;
    const char* price;
    bool refused;
  };
  // A unit counts as zero when it is empty, not a number, or a zero written as "0.0" or "-0". It
  // matters only beside a price other than zero, and a negative price is refused too.
  const Case cases[] = {
      {"", "2", true},    {"0", "2", true},  {"0.0", "2", true},
      {"-0", "-2", true}, {"字", "2", true}, {"0", "", false},
      {"", "0", false},   {"5", "2", false}, {"0.5", "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " per " + c.price);
    // Each case starts from a marked cell and the bound mode, so a refusal can be seen to have
    // changed neither.
    context.main_grid.grid_reset();
    context.main_grid.set_cell_text(1, 1, "kept");
    test_support::enter_mode(context, 0);
    window->piece_unit_box->setText(QString::fromUtf8(c.unit));
    window->piece_price_box->setText(QString::fromUtf8(c.price));
    ModalResponder responder;
    // Armed only where a refusal is expected; in the other cases no message may appear.
    if (c.refused) responder.answer_message(kButtonOk);
    QTest::mouseClick(window->compute_button, Qt::LeftButton);
    if (c.refused) {
      ASSERT_EQ(responder.shown().size(), 1u);
      EXPECT_EQ(responder.shown()[0].text, "计件单位不能为空或0，请在“每…件”中填写件数。");
      EXPECT_EQ(responder.shown()[0].icon, kIconWarning);
      EXPECT_EQ(cell(1, 1), "kept");
      EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
    } else {
      EXPECT_TRUE(responder.messages().isEmpty());
      EXPECT_EQ(cell(1, 1), "张三");
      EXPECT_EQ(cell(1, 9), "3200");
      EXPECT_NE(cell(1, 11), "∞");
      EXPECT_NE(cell(1, 14), "非数字");
    }
  }
}

// The sheet has no records and the employee box stands at "所有", so the computation finds nobody.
// The user gets a plain message without an icon, and the grid keeps its content.
TEST_F(WageWindowTest, NothingToComputeIsShown) {
  ASSERT_NE(open_window(), nullptr);
  context.main_grid.set_cell_text(1, 1, "kept");
  ModalResponder responder;
  responder.answer_message(kButtonOk);
  QTest::mouseClick(window->compute_button, Qt::LeftButton);
  ASSERT_EQ(responder.shown().size(), 1u);
  EXPECT_EQ(responder.shown()[0].text, "没有可计算的信息");
  EXPECT_EQ(responder.shown()[0].title, "信息：");
  EXPECT_EQ(responder.shown()[0].icon, kIconNone);
  EXPECT_EQ(cell(1, 1), "kept");
}

}  // namespace
}  // namespace vn
