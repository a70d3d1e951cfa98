// The page reader and the download engine against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/net/download_engine.h"
#include "platform/net/http_get.h"
#include "support/file_checks.h"
#include "support/http_test_server.h"

namespace vn {
namespace {

using test_support::TempFolder;
using test_support::TestHttpServer;
using test_support::TestResponse;

TEST(HttpGet, GivesTheBodyWhateverTheStatusAndNothingOnFailure) {
  TestHttpServer server;
  server.set("/page?id=7", {200, "2.0.0.1|a.zip", ""});
  server.set("/missing", {404, "Not Found page", ""});
  server.set("/moved", {302, "", "Location: /page?id=7\r\n"});
  server.set("/empty", {200, "", ""});
  struct Case {
    std::string url;
    std::string body;
  } cases[] = {
      {server.base_url() + "/page?id=7", "2.0.0.1|a.zip"},
      {server.base_url() + "/missing", "Not Found page"},
      {server.base_url() + "/moved", "2.0.0.1|a.zip"},
      {server.base_url() + "/empty", ""},
      {"http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/page", ""},
      {"file:///etc/hostname", ""},
      {"not an address", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(http_get(c.url), c.body) << c.url;
}

TEST(HttpGet, AsksForAFreshCopy) {
  TestHttpServer server;
  server.set("/p", {200, "x", ""});
  http_get(server.base_url() + "/p");
  ASSERT_EQ(server.heads().size(), 1u);
  EXPECT_NE(server.heads()[0].find("Cache-Control: no-cache"), std::string::npos);
}

// What a task's notifications reported.
struct Recorder {
  std::mutex mutex;
  std::vector<std::pair<int, std::int64_t>> seen;
  std::atomic<int> ended{0};

  void note(int type, std::int64_t value) {
    std::lock_guard lock(mutex);
    seen.emplace_back(type, value);
    if (type == kDownloadEnded) ++ended;
  }
  std::vector<std::pair<int, std::int64_t>> all() {
    std::lock_guard lock(mutex);
    return seen;
  }
};

DownloadTask task_for(const std::string& url, const std::string& target, Recorder& recorder) {
  DownloadTask task;
  task.url = url;
  task.target_file = target;
  task.connect_timeout_ms = 5000;
  task.receive_timeout_ms = 10000;
  task.notify = [&recorder](int type, std::int64_t value) { recorder.note(type, value); };
  return task;
}

TEST(DownloadEngine, WritesTheFileAndTellsItsSizeThenItsEnd) {
  TestHttpServer server;
  std::string body(100000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
  server.set("/xiaz/new.exe", {200, body, ""});
  TempFolder folder;
  const std::string target = folder.file("new.exe.tmp");
  test_support::write_bytes(target, std::string(200000, 'x'));  // left by an earlier run

  Recorder recorder;
  DownloadEngine engine;
  ASSERT_TRUE(engine.start(task_for(server.base_url() + "/xiaz/new.exe", target, recorder)));
  ASSERT_TRUE(test_support::wait_until([&] { return recorder.ended == 1; }));
  engine.stop();
  const auto seen = recorder.all();
  const std::vector<std::pair<int, std::int64_t>> expected{{kDownloadSizeKnown, 100000},
                                                           {kDownloadEnded, 1}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(test_support::read_bytes(target), body);
  EXPECT_EQ(engine.bytes_received(), 0);
}

TEST(DownloadEngine, AFailedDownloadStillEnds) {
  TestHttpServer server;
  server.set("/xiaz/gone.zip", {404, "no such file", ""});
  TempFolder folder;
  const std::string urls[] = {
      server.base_url() + "/xiaz/gone.zip",
      "http://127.0.0.1:" + std::to_string(test_support::closed_port()) + "/xiaz/a.zip",
  };
  for (const std::string& url : urls) {
    Recorder recorder;
    DownloadEngine engine;
    ASSERT_TRUE(engine.start(task_for(url, folder.file("a.tmp"), recorder)));
    ASSERT_TRUE(test_support::wait_until([&] { return recorder.ended == 1; })) << url;
    engine.stop();
    const auto seen = recorder.all();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair(kDownloadEnded, std::int64_t{0})) << url;
    EXPECT_EQ(test_support::read_bytes(folder.file("a.tmp")), "") << url;
  }
}

TEST(DownloadEngine, CountsBytesRefusesASecondTaskAndStops) {
  TestHttpServer server;
  TestResponse held{200, std::string(64 * 1024, 'a'), ""};
  held.hold = true;
  server.set("/xiaz/big.exe", held);
  TempFolder folder;
  Recorder recorder;
  DownloadEngine engine;
  const DownloadTask task =
      task_for(server.base_url() + "/xiaz/big.exe", folder.file("big.tmp"), recorder);
  ASSERT_TRUE(engine.start(task));
  ASSERT_TRUE(test_support::wait_until([&] { return engine.bytes_received() == 32 * 1024; }));
  EXPECT_FALSE(engine.start(task));
  engine.stop();
  EXPECT_EQ(recorder.ended, 1);
  const auto seen = recorder.all();
  EXPECT_EQ(seen.front(), std::make_pair(kDownloadSizeKnown, std::int64_t{64 * 1024}));
  EXPECT_EQ(seen.back(), std::make_pair(kDownloadEnded, std::int64_t{0}));
  EXPECT_EQ(engine.bytes_received(), 0);
}

TEST(DownloadEngine, TheNextTaskStartsOnceTheEndedOneIsReleased) {
  TestHttpServer server;
  server.set("/one", {200, "first", ""});
  server.set("/two", {200, "second", ""});
  TempFolder folder;
  DownloadEngine engine;
  Recorder second;
  std::atomic<bool> refused_inside{false};
  std::atomic<bool> started_after{false};
  std::thread next;
  DownloadTask first;
  first.url = server.base_url() + "/one";
  first.target_file = folder.file("one.tmp");
  first.notify = [&](int type, std::int64_t) {
    if (type != kDownloadEnded) return;
    const DownloadTask task = task_for(server.base_url() + "/two", folder.file("two.tmp"), second);
    refused_inside = !engine.start(task);
    // As the update chain does: the next start comes from a new thread, at once.
    next = std::thread([&engine, &started_after, task] { started_after = engine.start(task); });
  };
  ASSERT_TRUE(engine.start(first));
  ASSERT_TRUE(test_support::wait_until([&] { return second.ended == 1; }));
  next.join();
  engine.stop();
  EXPECT_TRUE(refused_inside);
  EXPECT_TRUE(started_after);
  EXPECT_EQ(test_support::read_bytes(folder.file("two.tmp")), "second");
}

TEST(DownloadEngine, KeepsToItsBoundAndToTheHostItWasSentTo) {
  TestHttpServer server, elsewhere;
  std::string other_host = elsewhere.base_url();
  other_host.replace(other_host.find("127.0.0.1"), 9, "localhost");
  elsewhere.set("/f", {200, "from elsewhere", ""});
  TestResponse endless;
  endless.endless = true;
  server.set("/endless", endless);
  server.set("/ten", {200, "0123456789", ""});
  server.set("/same", {302, "", "Location: /ten\r\n"});
  server.set("/other", {302, "", "Location: " + other_host + "/f\r\n"});
  server.set("/scheme", {302, "", "Location: ftp://127.0.0.1/ten\r\n"});
  TestResponse endless_redirect{302, "", "Location: /ten\r\n"};
  endless_redirect.endless = true;
  server.set("/endless-redirect", endless_redirect);
  TempFolder folder;
  struct Case {
    std::string path;
    std::int64_t max_bytes;
    bool complete;
    const char* left;  // the target afterwards; nullptr: gone
  } cases[] = {
      {"/ten", 10, true, "0123456789"},
      {"/ten", -1, true, "0123456789"},
      {"/ten", 9, false, nullptr},  // announced larger than the bound
      {"/endless", 100000, false, nullptr},
      {"/same", 10, true, "0123456789"},
      {"/other", 100, false, ""},
      {"/scheme", 100, false, ""},
      {"/ten", std::int64_t{1} << 60, false, nullptr},  // no disk has that room
      {"/endless-redirect", 100000, false, nullptr},    // its own body counts
  };
  for (const Case& c : cases) {
    Recorder recorder;
    DownloadEngine engine;
    DownloadTask task = task_for(server.base_url() + c.path, folder.file("t.tmp"), recorder);
    task.max_bytes = c.max_bytes;
    std::filesystem::remove(folder.file("t.tmp"));
    ASSERT_TRUE(engine.start(task));
    ASSERT_TRUE(test_support::wait_until([&] { return recorder.ended == 1; })) << c.path;
    engine.stop();
    EXPECT_EQ(recorder.all().back(), std::make_pair(kDownloadEnded, std::int64_t{c.complete}))
        << c.path << " " << c.max_bytes;
    if (c.left)
      EXPECT_EQ(test_support::read_bytes(folder.file("t.tmp")), c.left)
          << c.path << " " << c.max_bytes;
    else
      EXPECT_FALSE(std::filesystem::exists(folder.file("t.tmp"))) << c.path << " " << c.max_bytes;
  }
  EXPECT_TRUE(elsewhere.targets().empty());
  // The one that could not fit was never asked for.
  const std::vector<std::string> targets = server.targets();
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "/ten"), 4);
}

}  // namespace
}  // namespace vn
