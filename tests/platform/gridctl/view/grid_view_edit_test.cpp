// In-place editing of the grid view: how an edit starts, commits, cancels and what it reports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gridctl/view/grid_view.h"
#include "support/grid_view_probes.h"

namespace vn {
namespace {

// Opens the cell editor of a shown GridView in different ways and checks what the model holds and
// which signals came once the edit has ended. SetUp fills the grid and then writes both signals
// into one list, events, so their order can be compared as well as their content. The table tests
// run their cases on one shared model and view, so each loop puts back the state its cases start
// from.
class GridEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fill_titled(model, 20, 6);
    model.set_cell_text(2, 2, "old");
    view = std::make_unique<GridView>(&model);
    view->resize(480, 360);
    view->show();
    // A failed ASSERT here ends SetUp, and gtest then skips the test body, so no test sends input
    // to a window that never appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setFocus();
    QApplication::processEvents();
    // Every signal in the order it came, as text.
    QObject::connect(view.get(), &GridView::cell_edited, [this](int r, int c, const QString& old) {
      events.push_back("edited " + std::to_string(r) + "," + std::to_string(c) + " " +
                       old.toStdString());
    });
    QObject::connect(view.get(), &GridView::current_cell_changed, [this](int r, int c) {
      events.push_back("cursor " + std::to_string(r) + "," + std::to_string(c));
    });
  }

  QLineEdit* editor() { return view->editor(); }
  // QTest::keyClick delivers to the widget it is given, whatever has the focus. The target is
  // chosen anew on each call: F2 goes to the view, and the Return after it goes to the editor that
  // F2 opened.
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* target = view->editing() ? static_cast<QWidget*>(editor()) : view.get();
    QTest::keyClick(target, k, m);
  }

  // Declared before view, so it is destroyed after it: the view is built on a pointer to this
  // model.
  GridModel model;
  std::unique_ptr<GridView> view;
  std::vector<std::string> events;
};

TEST_F(GridEditTest, EditsStartCommitAndCancel) {
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string text;  // of cell (2, 2) afterwards
    // Compared as a whole, so an extra signal or a wrong order fails the case. An empty list means
    // that nothing may be reported.
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"F2 and Enter",
       [&] {
         key(Qt::Key_F2);
         // ASSERT_TRUE leaves just this lambda. It keeps editor() from being used without an open
         // edit, while the loop's own checks still run.
         ASSERT_TRUE(view->editing());
         EXPECT_EQ(editor()->text(), "old");
         EXPECT_TRUE(editor()->isVisible());
         editor()->setText("new");
         key(Qt::Key_Return);
       },
       "new",
       {"edited 2,2 old"}},
      {"typing replaces the text",
       [&] {
         // The first character goes to the view and has to end up in the new editor in place of
         // "old". The rest is typed into the editor, giving "xyz" and not "oldxyz".
         QTest::keyClicks(view.get(), "x");
         ASSERT_TRUE(view->editing());
         QTest::keyClicks(editor(), "yz");
         key(Qt::Key_Enter);
       },
       "xyz",
       {"edited 2,2 old"}},
      {"composed input starts an edit",
       [&] {
         // An input method delivers its text without a key press, so this event is a separate way
         // into editing. sendEvent returns after the event is handled, so the editor can be
         // checked at once.
         QInputMethodEvent input;
         input.setCommitString(QStringLiteral("张"));
         QApplication::sendEvent(view.get(), &input);
         ASSERT_TRUE(view->editing());
         EXPECT_EQ(editor()->text(), QStringLiteral("张"));
         key(Qt::Key_Return);
       },
       "张",
       {"edited 2,2 old"}},
      {"Escape cancels",
       [&] {
         key(Qt::Key_F2);
         editor()->setText("zzz");
         key(Qt::Key_Escape);
       },
       "old",
       {}},
      {"the same text still reports an edit",
       [&] {
         key(Qt::Key_F2);
         key(Qt::Key_Return);
       },
       "old",
       {"edited 2,2 old"}},
      {"Chinese text",
       [&] {
         key(Qt::Key_F2);
         editor()->setText(QStringLiteral("张三"));
         key(Qt::Key_Return);
       },
       "张三",
       {"edited 2,2 old"}},
      {"Tab commits and moves on",
       [&] {
         key(Qt::Key_F2);
         editor()->setText("t");
         // The edit is reported with its own cell, 2,2, before the cursor signal for 2,3.
         key(Qt::Key_Tab);
       },
       "t",
       {"edited 2,2 old", "cursor 2,3"}},
      {"a click elsewhere commits before the cursor moves",
       [&] {
         key(Qt::Key_F2);
         editor()->setText("m");
         // The click goes to the viewport, not to the editor. The text must still land in (2, 2),
         // the cell being edited, and not in the clicked (5, 4).
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cell_rect(5, 4).center());
       },
       "m",
       {"edited 2,2 old", "cursor 5,4"}},
      {"a structural change drops the edit",
       [&] {
         key(Qt::Key_F2);
         editor()->setText("lost");
         // The row goes in below the edited one, so (2, 2) stays where it is. The edit is dropped
         // all the same, without a signal.
         model.insert_row("n", 10);
         EXPECT_FALSE(view->editing());
       },
       "old",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.set_cell_text(2, 2, "old");
    model.set_cursor(2, 2);
    view->setFocus();
    // Must come after set_cursor, which can itself add a "cursor 2,2" entry to the list.
    events.clear();
    c.act();
    EXPECT_FALSE(view->editing());
    EXPECT_EQ(model.cell_text(2, 2), c.text);
    EXPECT_EQ(events, c.events);
  }
}

// A double click does both steps: it moves the cursor to the cell and opens the editor there with
// the cell's text.
TEST_F(GridEditTest, DoubleClickEditsTheClickedCell) {
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->cell_rect(4, 3).center());
  ASSERT_TRUE(view->editing());
  EXPECT_EQ(model.cursor_row(), 4);
  EXPECT_EQ(model.cursor_column(), 3);
  EXPECT_EQ(editor()->text(), "c4_3");
  // The editor covers the cell it edits.
  EXPECT_TRUE(view->cell_rect(4, 3).contains(editor()->geometry().center()));
  editor()->setText("d");
  key(Qt::Key_Return);
  EXPECT_EQ(model.cell_text(4, 3), "d");
}

TEST_F(GridEditTest, MergedCellEditsItsCorner) {
  model.merge_cells(3, 2, 4, 4);
  model.set_cursor(3, 2);
  key(Qt::Key_F2);
  ASSERT_TRUE(view->editing());
  EXPECT_EQ(editor()->text(), "c3_2");
  // The cell's rectangle includes the grid line at its right edge. The editor is narrower by the
  // line's width and leaves it uncovered.
  EXPECT_EQ(editor()->width(), view->cell_rect(3, 2).width() - model.line_width());
  editor()->setText("merged");
  key(Qt::Key_Return);
  EXPECT_EQ(model.cell_text(3, 2), "merged");
  // Looks at the last entry alone, because moving the cursor to the merge was logged before it.
  EXPECT_EQ(events.back(), "edited 3,2 c3_2");
}

TEST_F(GridEditTest, RefusedWhereEditingIsNotAllowed) {
  struct Case {
    const char* name;
    std::function<void()> set_up;
    int row;
    int column;
  };
  const Case cases[] = {
      {"read-only view", [&] { view->set_read_only(true); }, 2, 2},
      {"fixed title cell", [] {}, 0, 2},
      {"fixed row-number cell", [] {}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the first case's read-only flag. Otherwise the title cells would be refused for that
    // reason and not because they are fixed.
    view->set_read_only(false);
    c.set_up();
    model.set_cursor(c.row, c.column);
    // Tries three ways in: the direct call, F2 and typing. The typed "q" must not reach the cell
    // either.
    EXPECT_FALSE(view->begin_edit());
    key(Qt::Key_F2);
    QTest::keyClicks(view.get(), "q");
    EXPECT_FALSE(view->editing());
    EXPECT_NE(model.cell_text(c.row, c.column), "q");
  }
  // With the view writable again, the missing cursor is the reason left for begin_edit to refuse.
  model.clear_cursor();
  view->set_read_only(false);
  EXPECT_FALSE(view->begin_edit());
}

TEST_F(GridEditTest, TitleEditorEditsFixedCells) {
  // A one-row grid laid over the titles edits them.
  GridView title_editor;
  // Built without a model, the view is used through the one its model() returns.
  GridModel& header = *title_editor.model();
  header.set_columns(6);
  header.set_cell_text(0, 2, "H2");
  // Without this, row 0 would be refused like the fixed title cell in the test above.
  title_editor.set_fixed_cells_editable(true);
  title_editor.resize(400, 30);
  title_editor.show();
  QApplication::processEvents();
  QSignalSpy edited(&title_editor, &GridView::cell_edited);
  QTest::mouseDClick(title_editor.viewport(), Qt::LeftButton, {},
                     title_editor.cell_rect(0, 2).center());
  ASSERT_TRUE(title_editor.editing());
  title_editor.editor()->setText(QStringLiteral("姓名"));
  QTest::keyClick(title_editor.editor(), Qt::Key_Return);
  EXPECT_EQ(header.cell_text(0, 2), "姓名");
  ASSERT_EQ(edited.count(), 1);
  // The arguments are row, column and the text before the edit, so "H2" and not the new title.
  EXPECT_EQ(edited[0], (QList<QVariant>{0, 2, QStringLiteral("H2")}));
}

}  // namespace
}  // namespace vn
