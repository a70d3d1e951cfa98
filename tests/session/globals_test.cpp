/*
 * Checks the life of the shared program state: init_globals sets it up, globals() hands out a
 * reference to it, and free_globals stops a running download and clears up, waiting with the state
 * itself while a GlobalsInUse object lives. The state outlives a single test, so the tests that
 * set it up also free it.
 */
#include "session/globals.h"

#include <gtest/gtest.h>

#include "session/program_context.h"

namespace vn {
namespace {

class RecordingDownload : public DownloadObject {
 public:
  explicit RecordingDownload(int& stops) : stops_(stops) {}
  void stop() override { ++stops_; }

 private:
  // The count belongs to the test, which still has to read it after free_globals has dropped the
  // download object.
  int& stops_;
};

TEST(Globals, FreeingStopsARunningDownloadAndInitStartsAfresh) {
  int stops = 0;
  init_globals();
  globals().update_file_list = {"a.zip"};
  globals().download_object = std::make_unique<RecordingDownload>(stops);
  free_globals();
  EXPECT_EQ(stops, 1);

  init_globals();
  EXPECT_TRUE(globals().update_file_list.empty());
  EXPECT_EQ(globals().download_task.flags, 1);
  EXPECT_EQ(globals().download_task.connect_timeout_ms, 20000);
  EXPECT_EQ(globals().download_task.ftp_password.size(), 17u);
  free_globals();
  free_globals();  // harmless twice
}

// The sheet state of a run starts with no sheet, bound mode and the cursor at the top left.
TEST(ProgramContext, StartsWithoutASheetAndTheCursorAtTheTopLeft) {
  const ProgramContext context;
  EXPECT_EQ(context.sheet.free_edit_mode, 0);
  EXPECT_TRUE(context.sheet.current_table.empty());
  EXPECT_TRUE(context.sheet.current_query.empty());
  EXPECT_EQ(context.sheet.grid_cursor.row, 0);
  EXPECT_EQ(context.sheet.grid_cursor.column, 0);
  EXPECT_TRUE(context.sheet.grid_cursor_text.empty());
  EXPECT_TRUE(context.current_database_path.empty());
  EXPECT_TRUE(context.settings_path.empty());
}

TEST(Globals, AThreadStillUsingTheStateKeepsItThroughTheExitRoutine) {
  int stops = 0;
  init_globals();
  Globals* state = &globals();
  globals().download_object = std::make_unique<RecordingDownload>(stops);
  {
    // The second free_globals must come after this scope: inside it the call stops the download
    // but keeps the state, so the late write still has a live object to land in.
    GlobalsInUse in_use;
    free_globals();
    EXPECT_EQ(stops, 1) << "the download still stops";
    EXPECT_EQ(&globals(), state) << "the state stays for the thread";
    globals().update_notes = "written late";
  }
  free_globals();
}

}  // namespace
}  // namespace vn
