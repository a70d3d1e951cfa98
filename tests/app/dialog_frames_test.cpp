// The windows that are dialogs with a fixed border: a dialog's (or a tool window's narrow) title
// bar without minimise or maximise buttons, and a size the window manager is told it cannot change.
#include <gtest/gtest.h>

#include <QWindow>
#include <functional>

#include "dialogs/add_record_window.h"
#include "dialogs/delete_records_window.h"
#include "grid/cell_properties_window.h"
#include "grid/grid_appearance_window.h"
#include "platform/ui/window.h"
#include "support/qt_app.h"
#include "support/records_fixture.h"
#include "update/update_session.h"
#include "update/update_window.h"
#include "wages/wage_window.h"

namespace vn {
namespace {

class DialogFrames : public test_support::RecordsTest {
 protected:
  // A failed ASSERT leaves the test body before its own close, so windows still open are closed
  // here. They are flushed before the base fixture is torn down because they may still refer to
  // its context.
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    test_support::flush_closed_windows();
    RecordsTest::TearDown();
  }

  UpdateSession update_session;  // outlives the update window
};

TEST_F(DialogFrames, FixedBorderDialogsCannotBeResizedMinimisedOrMaximised) {
  open_sheet({{"张三"}});
  const std::string settings = folder.file("kqbpz.ini");
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
    Qt::WindowType type;
  };
  // Each window is built only when its lambda is called in the loop, so one is open at a time. The
  // lambdas capture by reference and must not outlive this test body.
  const Case cases[] = {
      {"AddRecordWindow", [&] { return load_window<AddRecordWindow>(nullptr, false, context); },
       Qt::Dialog},
      {"DeleteRecordsWindow",
       [&] { return load_window<DeleteRecordsWindow>(nullptr, false, context); }, Qt::Tool},
      {"WageWindow", [&] { return load_window<WageWindow>(nullptr, false, context); }, Qt::Dialog},
      {"GridAppearanceWindow",
       [&] {
         return load_window<GridAppearanceWindow>(nullptr, false, context.main_grid, settings);
       },
       Qt::Dialog},
      {"CellPropertiesWindow",
       [&] { return load_window<CellPropertiesWindow>(nullptr, false, context.main_grid); },
       Qt::Dialog},
      {"UpdateWindow", [&] { return load_window<UpdateWindow>(nullptr, false, update_session); },
       Qt::Dialog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* window = c.open();
    ASSERT_NE(window, nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    // The mask strips the hint bits and leaves the window type. Equality is needed because the
    // value of Qt::Tool contains the bits of Qt::Dialog, so a plain bit test would take a tool
    // window for a dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, c.type);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "only the buttons asked for";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The flags are tested together, so either button alone fails the check.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Minimum and maximum both equal to the current size leave the widget no room to resize.
    EXPECT_EQ(window->minimumSize(), window->size());
    EXPECT_EQ(window->maximumSize(), window->size());
    // The handle is null until the native window exists, and the next line dereferences it. Its
    // limits are the ones passed on to the window manager, so they are checked apart from the
    // widget's.
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->minimumSize(), window->windowHandle()->maximumSize());
    window->close();
    test_support::flush_closed_windows();
  }
}

}  // namespace
}  // namespace vn
