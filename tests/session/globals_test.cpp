#include "session/globals.h"

#include <gtest/gtest.h>

namespace vn {
namespace {

TEST(Globals, InitStartsAfreshAndFreeingTwiceIsHarmless) {
  init_globals();
  globals().current_table = "一月";
  globals().grid_cursor = {3, 4};
  free_globals();

  init_globals();
  EXPECT_TRUE(globals().current_table.empty());
  EXPECT_EQ(globals().grid_cursor.row, 0);
  EXPECT_EQ(globals().grid_cursor.column, 0);
  free_globals();
  free_globals();  // harmless twice
}

}  // namespace
}  // namespace vn
