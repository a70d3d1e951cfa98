/*
 * Drives the cell format window through its own widgets and checks the formats in a small grid.
 * The window fills its controls from the cursor cell and keeps the range selected when it opens; a
 * click or a typed size then acts on that range at once, without an apply step. Most tests copy
 * the grid beforehand and compare cell by cell, so changes outside the range are noticed too. Only
 * one window exists at a time, and the fixture closes it before the grid goes away.
 */
#include "grid/cell_properties_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/colour_dialog_answer.h"

namespace vn {
namespace {

// The range covers nine cells, but only the cursor cell has a format of its own. That makes it
// visible whether a control shows the cursor cell or the range, and which cells a change reaches.
class CellPropertiesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows 2 to 4, columns 1 to 3 selected, the cursor on (2, 1).
    grid_.set_cursor(2, 1);
    // The order is cursor first, then selection, with the cursor in the top left cell of the
    // range.
    grid_.set_selection(2, 1, 4, 3);
    grid_.set_font_style(2, 1, 2, 1, kGridStyleUnderline);
    grid_.set_font_size(2, 1, 2, 1, 14);
    grid_.set_text_colour(2, 1, 2, 1, 0x0000FF);
    grid_.set_background_colour(2, 1, 2, 1, 0x00FFFF);
  }
  // Runs before the members are destroyed, so a window left open by a test is gone while the grid
  // it works on still exists.
  void TearDown() override {
    if (CellPropertiesWindow* open = live_window<CellPropertiesWindow>()) close(open);
  }
  // Returns null when no window came up, which is how the case without a cursor is recognised. If
  // one is already open, that same window is returned.
  CellPropertiesWindow* open() {
    show_cell_properties_window(nullptr, grid_);
    return live_window<CellPropertiesWindow>();
  }
  static void close(CellPropertiesWindow* window) {
    window->close_button->click();
    // Carries out the pending deletion at once. No event loop runs between the steps of a test, so
    // a window marked for deletion would otherwise linger and still be found by live_window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Every cell of the grid whose own format differs from `before`, outside `range` too.
  void expect_only_range_changed(const GridModel& before, const CellRange& range,
                                 const CellFormat& expected_inside) {
    for (int r = 0; r < grid_.rows(); ++r)
      for (int c = 0; c < grid_.columns(); ++c) {
        if (range.contains(r, c)) {
          EXPECT_EQ(grid_.cell_format(r, c), expected_inside) << r << "," << c;
        } else {
          EXPECT_EQ(grid_.cell_format(r, c), before.cell_format(r, c)) << r << "," << c;
        }
      }
  }

  GridModel grid_{10, 6};
  const CellRange selected_{2, 1, 4, 3};
};

// The message box waits for an answer, so OK is queued before the window is asked for.
TEST_F(CellPropertiesWindowTest, WithoutACursorCellOnlyAMessageIsShown) {
  grid_.clear_cursor();
  ModalResponder responder;
  responder.answer_message(kButtonOk);
  EXPECT_EQ(open(), nullptr);
  ASSERT_EQ(responder.shown().size(), 1u);
  EXPECT_EQ(responder.shown()[0].text, "请选择要操作的单元格");
  EXPECT_EQ(responder.shown()[0].icon, kIconNone);
}

// Filling the controls could itself set off their change handlers. The formats are compared with a
// copy taken before opening, to show that merely opening leaves the grid alone.
TEST_F(CellPropertiesWindowTest, OpensOnTheCursorCellAndAppliesNothing) {
  const GridModel before = grid_;
  CellPropertiesWindow* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "选中单元格属性");
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
  EXPECT_EQ(window->background_colour_picker->colour(), 0x00FFFF);
  EXPECT_EQ(window->text_colour_picker->colour(), 0x0000FF);
  EXPECT_EQ(window->font_size_combo->currentText(), "14");
  EXPECT_FALSE(window->bold_box->isChecked());
  EXPECT_FALSE(window->italic_box->isChecked());
  EXPECT_TRUE(window->underline_box->isChecked());
  EXPECT_FALSE(window->strikeout_box->isChecked());
  QStringList items;
  // The offered sizes are part of the expected behaviour, in this order; 14 from the cursor cell
  // is one of them.
  for (int i = 0; i < window->font_size_combo->count(); ++i)
    items << window->font_size_combo->itemText(i);
  EXPECT_EQ(items.join(","), "8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72");
  EXPECT_TRUE(window->font_size_combo->isEditable());

  // The window holds the whole selection although its controls show the cursor cell only.
  EXPECT_EQ(window->cell_props_range(), selected_);
  for (int r = 0; r < grid_.rows(); ++r)
    for (int c = 0; c < grid_.columns(); ++c)
      EXPECT_EQ(grid_.cell_format(r, c), before.cell_format(r, c)) << r << "," << c;
}

// A click on one box writes the state of all four boxes. The first click on bold therefore also
// underlines the eight other cells, which had no underline before.
TEST_F(CellPropertiesWindowTest, AnyStyleBoxAppliesAllFourStylesToTheRange) {
  CellPropertiesWindow* window = open();
  ASSERT_NE(window, nullptr);
  const GridModel before = grid_;
  struct Step {
    // A pointer to member lets the table name the box to click for each step.
    QCheckBox* CellPropertiesWindow::*box;
    int style;
  };
  // The styles are bits: bold 1, italic 2, underline 4, strikeout 8. The clicks build on each
  // other: 4 + 1 = 5, then 5 + 2 = 7 and 7 + 8 = 15. Clicking underline takes it off, 15 - 4 = 11,
  // and clicking bold again leaves 11 - 1 = 10. Reordering the steps changes the expected numbers.
  const Step steps[] = {
      {&CellPropertiesWindow::bold_box, 5},    // underline shown, bold ticked
      {&CellPropertiesWindow::italic_box, 7},  // routed to the bold box's handler
      {&CellPropertiesWindow::strikeout_box, 15}, {&CellPropertiesWindow::underline_box, 11},
      {&CellPropertiesWindow::bold_box, 10},
  };
  for (const Step& s : steps) {
    (window->*s.box)->click();
    for (int r = 0; r < grid_.rows(); ++r)
      for (int c = 0; c < grid_.columns(); ++c)
        EXPECT_EQ(grid_.cell_font_style(r, c),
                  selected_.contains(r, c) ? s.style : before.cell_font_style(r, c))
            << s.style << " at " << r << "," << c;
  }
}

TEST_F(CellPropertiesWindowTest, FontSizeFollowsTheListAndEveryTypedChange) {
  CellPropertiesWindow* window = open();
  ASSERT_NE(window, nullptr);
  QComboBox* combo = window->font_size_combo;
  // Reads the size of the first cell and checks that the other cells of the range agree, so the
  // returned number speaks for the whole range.
  const auto size_of_range = [&] {
    const int size = grid_.cell_font_size(selected_.first_row, selected_.first_column);
    for (int r = selected_.first_row; r <= selected_.last_row; ++r)
      for (int c = selected_.first_column; c <= selected_.last_column; ++c)
        EXPECT_EQ(grid_.cell_font_size(r, c), size) << r << "," << c;
    return size;
  };
  combo->setCurrentIndex(combo->findText("16"));
  // Qt sends this signal for a choice made by the user and not for setCurrentIndex, so the test
  // sends it itself.
  emit combo->activated(combo->currentIndex());
  EXPECT_EQ(size_of_range(), 16);
  EXPECT_EQ(grid_.cell_font_size(5, 1), kGridDefaultFontSize) << "outside the range";

  combo->lineEdit()->clear();
  EXPECT_EQ(size_of_range(), 0) << "an empty text applies 0";
  // Each keystroke is applied at once: typing 14 passes through size 1 after the first key.
  QTest::keyClicks(combo->lineEdit(), "1");
  EXPECT_EQ(size_of_range(), 1);
  QTest::keyClicks(combo->lineEdit(), "4");
  EXPECT_EQ(size_of_range(), 14);
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(combo->count(), 16) << "typed sizes are not added to the list";
}

// The expected formats are built from a copy with a single field replaced. One format for the
// whole range would not do, since the cursor cell keeps its underline and its size 14.
TEST_F(CellPropertiesWindowTest, EachPickerSetsOnlyItsColourOverTheRange) {
  CellPropertiesWindow* window = open();
  ASSERT_NE(window, nullptr);
  const GridModel before = grid_;
  ModalResponder responder;
  // No colour stands for a cancelled dialog; after it the grid must match the copy everywhere.
  answer_colour(responder, std::nullopt);
  window->text_colour_picker->click();
  expect_only_range_changed(before, {}, {});

  answer_colour(responder, 0x336699);
  window->text_colour_picker->click();
  for (int r = 0; r < grid_.rows(); ++r)
    for (int c = 0; c < grid_.columns(); ++c) {
      CellFormat expected = before.cell_format(r, c);
      if (selected_.contains(r, c)) expected.text_colour = 0x336699;
      EXPECT_EQ(grid_.cell_format(r, c), expected) << r << "," << c;
    }

  // A second copy, taken after the text colour was set, shows that the background picker leaves
  // that new text colour in place.
  const GridModel after_text = grid_;
  answer_colour(responder, 0x010203);
  window->background_colour_picker->click();
  for (int r = 0; r < grid_.rows(); ++r)
    for (int c = 0; c < grid_.columns(); ++c) {
      CellFormat expected = after_text.cell_format(r, c);
      if (selected_.contains(r, c)) expected.background_colour = 0x010203;
      EXPECT_EQ(grid_.cell_format(r, c), expected) << r << "," << c;
    }
}

// Later moves of the cursor and the selection do not redirect an open window. It has to be closed
// and opened again to take up a new range.
TEST_F(CellPropertiesWindowTest, TheRangeIsTakenOnceWhenTheWindowOpens) {
  CellPropertiesWindow* window = open();
  ASSERT_NE(window, nullptr);
  grid_.set_cursor(7, 4);
  grid_.set_selection(6, 4, 8, 5);
  EXPECT_EQ(open(), window) << "only raised";
  window->bold_box->click();
  // Cell (3, 2) had no style of its own; the underline comes from the box that was filled from
  // cell (2, 1).
  EXPECT_EQ(grid_.cell_font_style(3, 2), kGridStyleBold | kGridStyleUnderline);
  EXPECT_EQ(grid_.cell_font_style(7, 4), 0) << "the new selection is not touched";

  close(window);
  EXPECT_EQ(live_window<CellPropertiesWindow>(), nullptr);
  EXPECT_EQ(grid_.cell_font_style(3, 2), kGridStyleBold | kGridStyleUnderline) << "nothing undone";
  CellPropertiesWindow* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->bold_box->isChecked()) << "shows the new cursor cell";
  again->italic_box->click();
  // The reopened window reads cell (7, 4), which has no style, so ticking italic gives italic
  // alone over rows 6 to 8.
  EXPECT_EQ(grid_.cell_font_style(8, 5), kGridStyleItalic);
  EXPECT_EQ(grid_.cell_font_style(3, 2), kGridStyleBold | kGridStyleUnderline);
}

TEST_F(CellPropertiesWindowTest, AStoredRangeOutsideTheGridChangesNothing) {
  CellPropertiesWindow* window = open();
  ASSERT_NE(window, nullptr);
  // Row -1 lies outside the grid. Both a style box and the size field are tried, since each
  // applies its own change.
  window->set_cell_props_range({-1, 1, -1, 3});
  const GridModel before = grid_;
  window->bold_box->click();
  window->font_size_combo->setCurrentText("20");
  expect_only_range_changed(before, {}, {});
}

}  // namespace
}  // namespace vn
