// The update session: a fresh one holds the download component's defaults, and its download
// stops when the session is ended (the program's exit) and again as the session goes.
#include "update/update_session.h"

#include <gtest/gtest.h>

#include "update/update_downloads.h"

namespace vn {
namespace {

class RecordingDownload : public DownloadObject {
 public:
  explicit RecordingDownload(int& stops) : stops_(stops) {}
  void stop() override { ++stops_; }

 private:
  int& stops_;
};

TEST(UpdateSession, StartsWithTheDownloadDefaultsAndStopsItsDownloadWhenEndedOrGone) {
  int stops = 0;
  {
    UpdateSession session;
    EXPECT_TRUE(session.update_file_list.empty());
    EXPECT_EQ(session.update_applied, 0);
    EXPECT_EQ(session.download_task.flags, 1);
    EXPECT_EQ(session.download_task.connect_timeout_ms, 20000);
    EXPECT_EQ(session.download_task.ftp_password.size(), 17u);
    session.download_object = std::make_unique<RecordingDownload>(stops);
    session.end_downloads();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(update_downloads_under_way(session));
  }
  EXPECT_EQ(stops, 2);
}

}  // namespace
}  // namespace vn
