/*
 * Drives the appearance window through its real controls and watches two places: the grid, which
 * changes at once, and the settings file, which changes on saving. The fixture owns the grid and
 * the folder, and open() shows the window over them. The window deletes itself after closing
 * through a deferred delete, so the tests send that event by hand before they look for a live
 * window or open the next one. Colour dialogs are answered from a queue that must be filled before
 * the picker is clicked.
 */
#include "grid/grid_appearance_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "grid/grid_appearance.h"
#include "platform/profile/profile.h"
#include "settings/settings_file.h"
#include "support/colour_dialog_answer.h"
#include "support/settings_folder.h"

namespace vn {
namespace {

class GridAppearanceWindowTest : public ::testing::Test {
 protected:
  // A failed assertion can leave the window open. It is closed and deleted here, while grid_ still
  // exists, because it works on that grid and would also be found by the next test's open(). No
  // event loop runs in between, so the deferred delete has to be sent explicitly.
  void TearDown() override {
    if (GridAppearanceWindow* open = live_window<GridAppearanceWindow>()) {
      open->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // Returns the live window whether it was just created or was already open, and null if there is
  // none.
  GridAppearanceWindow* open() {
    show_grid_appearance_window(nullptr, grid_, folder_.path());
    return live_window<GridAppearanceWindow>();
  }
  // The default text tells an absent key from one stored with an empty value.
  std::string stored(std::string_view key) {
    return ini_read(folder_.path(), kSectionJiemian, key, "(missing)");
  }

  SettingsFolder folder_;
  GridModel grid_{30, 15};
};

TEST_F(GridAppearanceWindowTest, OpensWithTheGridsCurrentLookAndChangesNothing) {
  // These values differ from the ones set on the grid below, so a window filled from the file
  // would fail the checks.
  folder_.put("[jiemian]\r\nbtbjs=1\r\nxys=2\r\nhbt=真\r\n");  // not what the window shows
  grid_.set_title_background_colour(0x112233);
  grid_.set_line_colour(0x445566);
  grid_.set_background_colour(0x778899);
  grid_.set_text_colour(0xAABBCC);
  grid_.set_line_width(4);
  grid_.set_fixed_rows(0);

  GridAppearanceWindow* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "表格外观");
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
  EXPECT_EQ(window->header_colour_picker->colour(), 0x112233);
  EXPECT_EQ(window->line_colour_picker->colour(), 0x445566);
  EXPECT_EQ(window->background_colour_picker->colour(), 0x778899);
  EXPECT_EQ(window->text_colour_picker->colour(), 0xAABBCC);
  EXPECT_EQ(window->line_width_box->text(), "4");
  EXPECT_FALSE(window->top_header_box->isChecked());
  EXPECT_TRUE(window->left_header_box->isChecked());

  EXPECT_EQ(grid_.title_background_colour(), 0x112233);
  EXPECT_EQ(grid_.line_width(), 4);
  EXPECT_EQ(grid_.fixed_rows(), 0);
  EXPECT_EQ(grid_.fixed_columns(), 1);
}

TEST_F(GridAppearanceWindowTest, EachPickerChangesOnlyItsOwnColourAtOnce) {
  // Pairs a picker with the one grid property it may change; the test loops over both as member
  // pointers.
  struct Case {
    ColourPicker* GridAppearanceWindow::*picker;
    std::int32_t (GridModel::*property)() const;
  };
  const Case cases[] = {
      {&GridAppearanceWindow::text_colour_picker, &GridModel::text_colour},
      {&GridAppearanceWindow::background_colour_picker, &GridModel::background_colour},
      {&GridAppearanceWindow::header_colour_picker, &GridModel::title_background_colour},
      {&GridAppearanceWindow::line_colour_picker, &GridModel::line_colour},
  };
  std::int32_t (GridModel::*const all[])()
      const = {&GridModel::text_colour, &GridModel::background_colour,
               &GridModel::title_background_colour, &GridModel::line_colour};
  for (const Case& c : cases) {
    // Taken before the window opens, so that a change made by merely opening it would also show
    // up.
    GridModel before = grid_;
    GridAppearanceWindow* window = open();
    ASSERT_NE(window, nullptr);
    ModalResponder responder;
    std::int32_t offered = -1;
    // The answers are used in the order they are queued: the first click is cancelled, the second
    // picks 0x0A0B0C and records the colour the dialog started with.
    answer_colour(responder, std::nullopt);  // cancelled first: nothing changes
    answer_colour(responder, 0x0A0B0C, &offered);
    (window->*c.picker)->click();
    for (auto property : all) EXPECT_EQ((grid_.*property)(), (before.*property)());
    (window->*c.picker)->click();
    EXPECT_EQ(offered, (before.*c.property)()) << "the dialog starts at the shown colour";
    EXPECT_EQ((grid_.*c.property)(), 0x0A0B0C);
    EXPECT_EQ((window->*c.picker)->colour(), 0x0A0B0C);
    for (auto property : all) {
      if (property != c.property) {
        EXPECT_EQ((grid_.*property)(), (before.*property)());
      }
    }
    window->cancel_button->click();
    // The old window must be gone before the next round, or open() would raise it instead of
    // building one for the fresh grid.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid_ = GridModel(30, 15);
  }
  EXPECT_EQ(stored(kKeyTextColour), "(missing)") << "nothing written without 保存";
}

TEST_F(GridAppearanceWindowTest, LineWidthAndTitleBoxesApplyAsTheyChange) {
  GridAppearanceWindow* window = open();
  ASSERT_NE(window, nullptr);
  // The grid follows each change of the text, not just the finished entry: clearing gives 0, "3"
  // gives 3, and "3x" still reads as 3.
  window->line_width_box->clear();
  EXPECT_EQ(grid_.line_width(), 0) << "an empty box gives 0";
  QTest::keyClicks(window->line_width_box, "3");
  EXPECT_EQ(grid_.line_width(), 3);
  QTest::keyClicks(window->line_width_box, "x");
  EXPECT_EQ(grid_.line_width(), 3) << "leading digits count";

  // The top box switches the fixed rows between 0 and 1 and the left box does the same for the
  // fixed columns; neither touches the other count.
  window->top_header_box->click();
  EXPECT_EQ(grid_.fixed_rows(), 0);
  EXPECT_EQ(grid_.fixed_columns(), 1);
  window->top_header_box->click();
  EXPECT_EQ(grid_.fixed_rows(), 1);
  window->left_header_box->click();
  EXPECT_EQ(grid_.fixed_columns(), 0);
  EXPECT_EQ(grid_.fixed_rows(), 1);
}

TEST_F(GridAppearanceWindowTest, SaveWritesTheControlsAndCloses) {
  GridAppearanceWindow* window = open();
  ASSERT_NE(window, nullptr);
  ModalResponder responder;
  answer_colour(responder, 0x00FF00);
  window->line_colour_picker->click();
  window->left_header_box->click();
  window->line_width_box->setText("2px");
  // The values come from the controls even where the grid says otherwise.
  window->header_colour_picker->set_colour(0x000001);

  // After the next two lines the window is deleted, so its pointer must not be used again.
  window->save_button->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(live_window<GridAppearanceWindow>(), nullptr);
  // 0x00FF00 is stored as 65280. The background and text colours were never touched, so the grid's
  // own 0xFFFFFF and 0xFF0000 are written as 16777215 and 16711680.
  EXPECT_EQ(stored(kKeyLineColour), "65280");
  EXPECT_EQ(stored(kKeyHeaderColour), "1");
  EXPECT_EQ(stored(kKeyBackgroundColour), "16777215");
  EXPECT_EQ(stored(kKeyTextColour), "16711680");
  EXPECT_EQ(stored(kKeyShowTopHeader), "真");
  EXPECT_EQ(stored(kKeyShowLeftHeader), "假");
  EXPECT_EQ(stored(kKeyLineWidth), "2px") << "as typed";

  // The next start.
  GridModel next(30, 15);
  apply_interface_settings(next, folder_.path());
  EXPECT_EQ(next.line_colour(), 0x00FF00);
  EXPECT_EQ(next.title_background_colour(), 1);
  // The stored text "2px" is cut to its leading digits when it is read, not when it is saved.
  EXPECT_EQ(next.line_width(), 2);
  EXPECT_EQ(next.fixed_rows(), 1);
  EXPECT_EQ(next.fixed_columns(), 0);
}

TEST_F(GridAppearanceWindowTest, CancelAndTheCloseBoxKeepTheChangesForThisRunOnly) {
  folder_.put("[jiemian]\r\nwbys=255\r\n");
  // Both ways out must behave alike. The grid keeps its colour from the first round, but the file
  // must still hold 255 after each.
  for (bool close_box : {false, true}) {
    GridAppearanceWindow* window = open();
    ASSERT_NE(window, nullptr);
    ModalResponder responder;
    answer_colour(responder, 0x123456);
    window->text_colour_picker->click();
    if (close_box) {
      window->close();
    } else {
      window->cancel_button->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(live_window<GridAppearanceWindow>(), nullptr);
    EXPECT_EQ(grid_.text_colour(), 0x123456);
    EXPECT_EQ(stored(kKeyTextColour), "255");
    EXPECT_EQ(stored(kKeyLineColour), "(missing)");
  }
}

TEST_F(GridAppearanceWindowTest, OpeningAgainOnlyRaisesTheOpenWindow) {
  GridAppearanceWindow* first = open();
  ASSERT_NE(first, nullptr);
  first->line_width_box->setText("7");
  // Set behind the window's back: if opening again refilled the controls, the box would show 1
  // instead of 7.
  grid_.set_line_width(1);
  EXPECT_EQ(open(), first);
  EXPECT_EQ(first->line_width_box->text(), "7") << "not filled again";
}

}  // namespace
}  // namespace vn
