// The update session: a fresh one holds the download component's defaults, its download stops
// when the session is ended (the program's exit) and again as the session goes, and it turns
// the line breaks the page writes into real ones.
#include "update/update_session.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(session.offer().file_list.empty());
    EXPECT_FALSE(session.applied());
    const DownloadTask task = session.download_state().task;
    EXPECT_EQ(task.flags, 1);
    EXPECT_EQ(task.connect_timeout_ms, 20000);
    EXPECT_EQ(task.ftp_password.size(), 17u);
    session.set_download_object(std::make_unique<RecordingDownload>(stops));
    session.end_downloads();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(session.downloads_under_way());
  }
  EXPECT_EQ(stops, 2);
}

TEST(UpdateSession, TurnsTheNotesWrittenLineBreaksIntoLineBreaksOnce) {
  const struct {
    std::string page, kept;
  } cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\\nb", "a\r\nb"},
      {"\\n\\nend\\n", "\r\n\r\nend\r\n"},
      {"back\\\\n", "back\\\r\n"},  // the first of two backslashes stays
      {"a\nb", "a\nb"},             // a real line break is left as it is
  };
  for (const auto& c : cases) {
    UpdateSession session;
    UpdateOffer offer;
    offer.notes = c.page;
    session.set_offer(offer);
    EXPECT_EQ(session.notes_with_line_breaks(), c.kept) << c.page;
    EXPECT_EQ(session.notes_with_line_breaks(), c.kept) << c.page;
    EXPECT_EQ(session.offer().notes, c.kept) << c.page;
  }
}

}  // namespace
}  // namespace vn
