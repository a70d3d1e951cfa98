#include "session/program_context.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

// The sheet state of a run starts with no sheet, bound mode and the cursor at the top left.
TEST(ProgramContext, StartsWithoutASheetAndTheCursorAtTheTopLeft) {
  const ProgramContext context;
  EXPECT_EQ(context.sheet.mode(), SheetMode::bound);
  EXPECT_TRUE(context.sheet.current_table().empty());
  EXPECT_TRUE(context.sheet.current_query().empty());
  EXPECT_EQ(context.sheet.grid_cursor.row, 0);
  EXPECT_EQ(context.sheet.grid_cursor.column, 0);
  EXPECT_TRUE(context.sheet.grid_cursor_text.empty());
  EXPECT_TRUE(context.current_database_path.empty());
  EXPECT_TRUE(context.settings_path.empty());
}

}  // namespace
}  // namespace vn
