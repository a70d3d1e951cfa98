// The download chain against a real HTTP server on 127.0.0.1: signatures first, files checked
// and installed in list order, the last one handed over, a failing file stopping the chain.
#include <gtest/gtest.h>

#include <atomic>

#include "app/globals.h"
#include "http_test_server.h"
#include "platform/net/download_engine.h"
#include "platform/text/text.h"
#include "publisher.h"
#include "settings/program_config.h"
#include "test_support.h"
#include "update/update_downloads.h"
#include "update/update_install.h"
#include "zip_maker.h"

namespace vn {
namespace {

using testing::exists;
using testing::read_bytes;
using testing::TempFolder;
using testing::TestHttpServer;
using testing::TestResponse;
using testing::write_bytes;

// Both spellings of the key must come back as the same raw bytes. The base64 form has 44
// characters with its padding, so cutting it to 43 still carries the whole key. Two hex digits
// fewer or more move the length by one byte, and such a key is refused, not cut or filled up.
TEST(PublicKey, ReadsHexOrBase64FromTheProgramConfiguration) {
  testing::Publisher publisher;
  TempFolder folder;
  struct Case {
    std::string text;
    bool good;
  } cases[] = {
      {publisher.public_key_hex(), true},
      {"  " + publisher.public_key_base64() + " ", true},
      {publisher.public_key_base64().substr(0, 43), true},  // padding left out
      {publisher.public_key_hex().substr(2), false},
      {publisher.public_key_hex() + "00", false},
      {publisher.public_key_base64() + "AAAA", false},
      {"not a key", false},
      {"", false},
  };
  for (const Case& c : cases) {
    write_bytes(folder.file(kProgramConfigFileName),
                "[config]\r\nupdate_public_key=" + c.text + "\r\n");
    // An unusable key reads as an empty string, and with an empty key the install step refuses
    // every file it is tried with.
    EXPECT_EQ(read_update_public_key(folder.path()), c.good ? publisher.public_key() : "")
        << c.text;
  }
}

// 2 of 3 is 66.7 and gives 67, and 5 of 1000 is exactly 0.5 and goes up to 1. A total of 0 gives 0
// instead of a division, and 2048 of 1024 is held at 100.
TEST(Progress, RoundsToTheNearestWholePercent) {
  struct Case {
    double received, total;
    int percent;
  } cases[] = {{512, 1024, 50},   {2, 3, 67},   {1, 3, 33}, {5, 1000, 1},
               {1024, 1024, 100}, {0, 1024, 0}, {3, 0, 0},  {2048, 1024, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(progress_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
}

class UpdateDownloads : public ::testing::Test {
 protected:
  void SetUp() override {
    init_globals();
    set_update_environment(publisher.environment(folder.path()));
    write_bytes(folder.file("vornetic"), "old program");
    set_last_download_handler([this] { last_arrived = true; });
  }
  void TearDown() override {
    // The chain works on other threads with the environment and the globals, so it has to end
    // before either is taken away.
    end_update_downloads();
    set_update_environment({});
    free_globals();
  }

  // Serves a file and its signature under /xiaz/ (the name as the server knows it, in GBK).
  void offer(const std::string& name, const std::string& bytes, bool signed_ok = true,
             bool hold = false) {
    const std::string path = "/xiaz/" + utf8_to_gbk(name);
    TestResponse file{200, bytes, ""};
    // A held response sends half of its bytes and then waits, which keeps a download at a known
    // point.
    file.hold = hold;
    server.set(path, file);
    // A bad signature here is a genuine one over different bytes, so the key fits and just the
    // comparison with the content fails.
    server.set(path + ".sig", {200, publisher.sign(signed_ok ? bytes : "other bytes"), ""});
  }
  void start(const std::vector<std::string>& names) {
    Globals& g = globals();
    {
      // The download steps use these fields too. The inner scope gives the mutex back before the
      // start below, so the chain never finds it held by this thread.
      std::lock_guard lock(g.update_mutex);
      g.update_file_list = names;
      g.update_base_address = server.base_url() + "/xiaz/";
    }
    start_update_downloads();
  }
  // Compares whole targets, so a request for "b.dll.sig" does not count as one for "b.dll".
  bool requested(const std::string& target) const {
    for (const std::string& t : server.targets())
      if (t == target) return true;
    return false;
  }

  TempFolder folder;
  TestHttpServer server;
  testing::Publisher publisher;
  // Set by the chain's handler and polled by the test thread, hence atomic.
  std::atomic<bool> last_arrived{false};
};

// The three names take the three routes: a plain file replaces its namesake, an archive is
// unpacked, and the last file waits for its own installation step.
TEST_F(UpdateDownloads, InstallsEachFileInTurnAndHandsTheLastOver) {
  std::string archive;
  {
    const std::string path = folder.file("src.zip");
    ASSERT_TRUE(testing::make_zip(path, {{"data/rows.txt", "rows"}}));
    archive = read_bytes(path);
    // Removed so that the archive can reach the folder again through the download alone.
    std::filesystem::remove(path);
  }
  write_bytes(folder.file("a.dll"), "old dll");
  offer("a.dll", "new dll");
  offer("data.zip", archive);
  offer("新版.exe", "new program");
  start({"a.dll", "data.zip", "新版.exe"});
  ASSERT_TRUE(testing::wait_until([&] { return last_arrived.load(); }));

  EXPECT_EQ(read_bytes(folder.file("a.dll")), "new dll");
  EXPECT_EQ(read_bytes(folder.file("data/rows.txt")), "rows");
  EXPECT_EQ(read_bytes(folder.file("新版.exe.tmp")), "new program");
  const std::vector<std::string> order{"/xiaz/a.dll.sig",
                                       "/xiaz/a.dll",
                                       "/xiaz/data.zip.sig",
                                       "/xiaz/data.zip",
                                       "/xiaz/" + utf8_to_gbk("新版.exe") + ".sig",
                                       "/xiaz/" + utf8_to_gbk("新版.exe")};
  // Comparing the full list also rules out repeated requests and a second file asked for before
  // the first is done.
  EXPECT_EQ(server.targets(), order);
  {
    Globals& g = globals();
    std::lock_guard lock(g.update_mutex);
    // With three names both numbers are 3 while the third file is current, so the index counts
    // from one.
    EXPECT_EQ(g.update_file_index, 3);
    EXPECT_EQ(g.update_last_index, 3);
    EXPECT_EQ(g.update_file_name, "新版.exe");
    EXPECT_EQ(g.download_temp_path, folder.file("新版.exe.tmp"));
    // "new program" is 11 bytes long.
    EXPECT_EQ(g.download_total_size, 11.0);
    EXPECT_EQ(g.download_task.flags, 4096);
    EXPECT_EQ(g.download_task.connect_timeout_ms, 5000);
    EXPECT_EQ(g.download_task.receive_timeout_ms, 10000);
    EXPECT_EQ(g.download_task.receive_block, 10240);
  }
  EXPECT_EQ(install_last_update_file().status, FinalInstallStatus::script_written);
}

TEST_F(UpdateDownloads, AFileFailingItsCheckStopsTheChain) {
  offer("a.dll", "new dll");
  offer("b.dll", "tampered", false);
  offer("vornetic", "new program");
  start({"a.dll", "b.dll", "vornetic"});
  // The request has to be part of the condition, because before it neither leftover exists and the
  // wait would end at once. The signature is fetched ahead of its file, so once b.dll has been
  // requested, a missing signature means that the check has run and cleaned up.
  ASSERT_TRUE(testing::wait_until([&] {
    return requested("/xiaz/b.dll") && !exists(update_signature_path(folder.path(), "b.dll")) &&
           !exists(folder.file("b.dll.tmp"));
  }));
  // Ended first, so that no late step can change what the checks below look at.
  end_update_downloads();
  // A file installed before the failure stays; the chain does not roll back.
  EXPECT_EQ(read_bytes(folder.file("a.dll")), "new dll");
  EXPECT_FALSE(exists(folder.file("b.dll")));
  EXPECT_FALSE(requested("/xiaz/vornetic.sig"));
  EXPECT_FALSE(requested("/xiaz/vornetic"));
  EXPECT_FALSE(last_arrived);
}

TEST_F(UpdateDownloads, ShowsProgressOfTheCurrentFileAndStopsWhenEnded) {
  offer("vornetic", std::string(4096, 'p'), true, true);
  start({"vornetic"});
  EXPECT_EQ(update_progress_percent(), 0);
  // The server holds back the second half: 2048 of 4096 bytes is 50 percent.
  ASSERT_TRUE(testing::wait_until([] { return update_progress_percent() == 50; }));
  end_update_downloads();
  EXPECT_EQ(update_progress_percent(), 0);
  // The download was abandoned: its end no longer reaches the installation.
  EXPECT_FALSE(last_arrived);
}

TEST_F(UpdateDownloads, AFailedDownloadStillEndsAndIsCaughtByTheCheck) {
  // Nothing is served: every download ends with an error and the check deletes what is left.
  start({"a.dll", "vornetic"});
  ASSERT_TRUE(testing::wait_until([&] {
    return requested("/xiaz/a.dll") && !exists(folder.file("a.dll.tmp")) &&
           !exists(update_signature_path(folder.path(), "a.dll"));
  }));
  end_update_downloads();
  EXPECT_FALSE(exists(folder.file("a.dll")));
  // A failed download goes on to the check like a complete one, and the failed check is what keeps
  // the second name from being requested.
  EXPECT_FALSE(requested("/xiaz/vornetic.sig"));
}

}  // namespace
}  // namespace vn
