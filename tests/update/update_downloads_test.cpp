// The download chain against a real HTTP server on 127.0.0.1: signatures first, files checked
// and installed in list order, the last one handed over, a failing file stopping the chain.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/net/download_engine.h"
#include "platform/text/text.h"
#include "settings/program_config.h"
#include "support/file_checks.h"
#include "support/http_test_server.h"
#include "support/update_publisher.h"
#include "support/zip_maker.h"
#include "update/update_downloads.h"
#include "update/update_install.h"
#include "update/update_session.h"

namespace vn {
namespace {

using test_support::exists;
using test_support::read_bytes;
using test_support::TempFolder;
using test_support::TestHttpServer;
using test_support::TestResponse;
using test_support::write_bytes;

TEST(PublicKey, ReadsTheLineMinisignPrintsFromTheProgramConfiguration) {
  test_support::Publisher publisher;
  TempFolder folder;
  const std::string line = publisher.public_key_line();
  // 42 bytes in base64 without padding: two for the algorithm, eight for the key id and 32 for the
  // key, so 42 / 3 * 4 = 56 characters.
  ASSERT_EQ(line.size(), 56u);
  // The algorithm bytes "Ed" make the line open with "RW", and "RX" changes the second of them.
  // Cutting one character breaks the encoding, and "AAAA" adds three bytes to the 42. Blanks
  // around the line do no harm.
  struct Case {
    std::string text;
    bool good;
  } cases[] = {
      {line, true},
      {"  " + line + " ", true},
      {line.substr(0, 55), false},
      {line + "AAAA", false},
      {"RW" + line.substr(2), true},
      {"RX" + line.substr(2), false},  // not an Ed25519 key
      {"not a key", false},
      {"", false},
  };
  for (const Case& c : cases) {
    write_bytes(folder.file(kProgramConfigFileName),
                "[config]\r\nupdate_public_key=" + c.text + "\r\n");
    const MinisignKey key = read_update_public_key(folder.path());
    EXPECT_EQ(key.usable(), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(key.id, publisher.public_key().id);
      EXPECT_EQ(key.key, publisher.public_key().key);
    }
  }
}

// The edges: 5 of 1000 is 0.5 and goes up to 1, 2 of 3 is 66.7 and gives 67, a total of 0 gives 0,
// and 2048 of 1024 stops at 100.
TEST(Progress, RoundsToTheNearestWholePercent) {
  struct Case {
    double received, total;
    int percent;
  } cases[] = {{512, 1024, 50},   {2, 3, 67},   {1, 3, 33}, {5, 1000, 1},
               {1024, 1024, 100}, {0, 1024, 0}, {3, 0, 0},  {2048, 1024, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(progress_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
}

// Runs a real UpdateSession against a local server. A test serves its files with offer or serve,
// calls start and then waits, since the downloads go on in the background, before it looks at the
// folder and the requests.
class UpdateDownloads : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(program);
    session.set_environment(publisher.environment(program));
    write_bytes(program + "/vornetic", "old program");
    session.set_last_download_handler([this] { last_arrived = true; });
  }
  // GoogleTest calls this after a failed ASSERT too, so the downloads end before the members they
  // use are destroyed.
  void TearDown() override { session.end_downloads(); }

  // Serves a file under /xiaz/ (the name as the server knows it, in GBK) with its signature.
  void serve(const std::string& name, TestResponse file, const std::string& signature) {
    const std::string path = "/xiaz/" + utf8_to_gbk(name);
    server.set(path, std::move(file));
    server.set(path + ".minisig", {200, signature, ""});
  }
  void offer(const std::string& name, const std::string& bytes, bool hold = false) {
    TestResponse file{200, bytes, ""};
    file.hold = hold;
    serve(name, file, publisher.sign_release(name, bytes));
  }
  void start(const std::vector<std::string>& names, const std::string& version = "2.0.0.1") {
    UpdateOffer offer;
    offer.newest_version = version;
    offer.file_list = names;
    offer.base_address = server.base_url() + "/xiaz/";
    session.set_offer(offer);
    session.start_downloads();
  }
  bool requested(const std::string& target) const {
    for (const std::string& t : server.targets())
      if (t == target) return true;
    return false;
  }
  std::string file(const std::string& name) const { return program + "/" + name; }

  TempFolder root;  // the program folder's parent: nothing is written here
  const std::string program = root.file("program");
  TestHttpServer server;
  test_support::Publisher publisher;
  // Atomic, because the handler sets it while the test polls it. Declared before session, so that
  // it outlives it.
  std::atomic<bool> last_arrived{false};
  UpdateSession session;  // last: it ends its downloads before the server goes
};

TEST_F(UpdateDownloads, InstallsEachFileInTurnAndHandsTheLastOver) {
  std::string archive;
  {
    const std::string path = root.file("src.zip");
    ASSERT_TRUE(test_support::make_zip(path, {{"data/rows.txt", "rows"}}));
    archive = read_bytes(path);
    // The archive has to go, because the last check wants nothing but the program folder in root.
    std::filesystem::remove(path);
  }
  // A program whose file name is not ASCII.
  UpdateEnvironment environment = publisher.environment(program);
  environment.program_file = file("新版.exe");
  session.set_environment(environment);
  write_bytes(file("a.dll"), "old dll");
  // This also serves the signature. The 302 below replaces only the file's answer, so the
  // signature still fits the redirected bytes.
  offer("a.dll", "new dll");
  // A redirect on the same server is followed.
  server.set("/xiaz/a.dll", {302, "moved", "Location: /files/a.dll\r\n"});
  server.set("/files/a.dll", {200, "new dll", ""});
  offer("data.zip", archive);
  offer("新版.exe", "new program");
  start({"a.dll", "data.zip", "新版.exe"});
  ASSERT_TRUE(test_support::wait_until([&] { return last_arrived.load(); }));

  EXPECT_EQ(read_bytes(file("a.dll")), "new dll");
  EXPECT_EQ(read_bytes(file("data/rows.txt")), "rows");
  // The last file waits as .tmp until install_last_update_file runs, while the two before it are
  // already in place.
  EXPECT_EQ(read_bytes(file("新版.exe.tmp")), "new program");
  // The whole list is compared, so an extra, missing or reordered request fails. The redirect
  // accounts for the third request.
  const std::vector<std::string> order{"/xiaz/a.dll.minisig",
                                       "/xiaz/a.dll",
                                       "/files/a.dll",
                                       "/xiaz/data.zip.minisig",
                                       "/xiaz/data.zip",
                                       "/xiaz/" + utf8_to_gbk("新版.exe") + ".minisig",
                                       "/xiaz/" + utf8_to_gbk("新版.exe")};
  EXPECT_EQ(server.targets(), order);
  {
    const UpdateDownloadState state = session.download_state();
    EXPECT_EQ(state.file_index, 3);
    EXPECT_EQ(state.last_index, 3);
    EXPECT_EQ(state.file.name, "新版.exe");
    EXPECT_EQ(state.file.temp_path, file("新版.exe.tmp"));
    EXPECT_EQ(state.total_size, 11.0);
    EXPECT_EQ(state.task.flags, 4096);
    EXPECT_EQ(state.task.connect_timeout_ms, 5000);
    EXPECT_EQ(state.task.receive_timeout_ms, 10000);
    EXPECT_EQ(state.task.receive_block, 10240);
  }
  EXPECT_EQ(install_last_update_file(session).status, FinalInstallStatus::script_written);
  EXPECT_EQ(root.entries(), std::vector<std::string>{"program"});
}

// What a hostile update server can try with the first of two offered files: each one ends the
// chain with nothing installed, nothing left behind and nothing written outside the program
// folder.
TEST_F(UpdateDownloads, ServesThatCannotBeTrustedEndTheChainWithNothingInstalled) {
  // These are 13 bytes. The case that signs a size of 12 is therefore off by one, while the legacy
  // case signs the right 13 and differs only in its form.
  const std::string good = "new dll bytes";
  const std::string readme = "the release's readme";
  test_support::Publisher stranger;
  TestHttpServer elsewhere;
  std::string other_host = elsewhere.base_url();
  // The same machine under another host name. It holds the right bytes, so a redirect that was
  // followed would bring a file matching its signature.
  other_host.replace(other_host.find("127.0.0.1"), 9, "localhost");
  elsewhere.set("/xiaz/a.dll", {200, good, ""});
  const std::string signed_good = publisher.sign_release("a.dll", good);
  std::string damaged = signed_good;
  // The signature of the file's bytes stays intact; what breaks is minisign's second signature,
  // which covers the trusted comment.
  damaged.insert(damaged.find("size:"), "x");
  // An empty signature marks the case whose signature never ends; the loop below swaps in that
  // response. version is the one offered to the session.
  struct Case {
    const char* what;
    TestResponse file;
    std::string signature;
    std::string version = "2.0.0.1";
  } cases[] = {
      {"a signed file under another name",
       {200, readme, ""},
       publisher.sign_release("readme.txt", readme)},
      {"a signature for another version",
       {200, good, ""},
       publisher.sign_release("a.dll", good, "2.0.0.2")},
      {"a rollback to an older signed release",
       {200, good, ""},
       publisher.sign_release("a.dll", good, "1.1.0.0"),
       "1.1.0.0"},
      {"the same version again",
       {200, good, ""},
       publisher.sign_release("a.dll", good, "1.2.0.0"),
       "1.2.0.0"},
      {"a size in the comment that differs from the file",
       {200, good, ""},
       publisher.sign(good, update_trusted_comment("2.0.0.1", "a.dll", 12))},
      {"another publisher's key", {200, good, ""}, stranger.sign_release("a.dll", good)},
      {"a damaged trusted comment", {200, good, ""}, damaged},
      {"the legacy form of minisign",
       {200, good, ""},
       publisher.sign(good, update_trusted_comment("2.0.0.1", "a.dll", 13), true)},
      {"an altered file", {200, "new dll bytez", ""}, signed_good},
      {"an endless signature", {200, good, ""}, ""},
      {"an endless file", {}, signed_good},
      {"a file announced larger than signed", {200, good + "+", ""}, signed_good},
      {"a file too large for the disk",
       {200, good, ""},
       publisher.sign(good, update_trusted_comment("2.0.0.1", "a.dll", 999999999999999999))},
      {"a redirect to another host",
       {302, "", "Location: " + other_host + "/xiaz/a.dll\r\n"},
       signed_good},
      {"a redirect whose body never ends", {302, "", "Location: /xiaz/a.dll\r\n"}, signed_good},
  };
  // Picked by position, counted from 0: 10 is the endless file and 14 the redirect without an end.
  // A case inserted before them shifts both.
  cases[10].file.endless = true;
  cases[14].file.endless = true;
  for (Case& c : cases) {
    // Each case on its own: what an earlier one may have left is cleared first.
    for (const std::string& name : test_support::entries_in(program))
      if (name != "vornetic") std::filesystem::remove_all(file(name));
    // The server's list grows over all cases, so the requests of this case begin at this index.
    const std::size_t asked_before = server.targets().size();
    serve("a.dll", c.file, c.signature);
    if (c.signature.empty()) {
      TestResponse endless;
      endless.endless = true;
      server.set("/xiaz/a.dll.minisig", endless);
    }
    offer("vornetic", "new program");
    last_arrived = false;
    start({"a.dll", "vornetic"}, c.version);
    // With the endless responses the session has to give up by itself before wait_until runs out.
    ASSERT_TRUE(test_support::wait_until([&] { return !session.downloads_under_way(); })) << c.what;
    session.end_downloads();
    EXPECT_FALSE(exists(file("a.dll"))) << c.what;
    const std::vector<std::string> asked = server.targets();
    EXPECT_EQ(std::find(asked.begin() + static_cast<long>(asked_before), asked.end(),
                        "/xiaz/vornetic.minisig"),
              asked.end())
        << c.what;
    EXPECT_FALSE(last_arrived) << c.what;
    EXPECT_EQ(test_support::entries_in(program), std::vector<std::string>{"vornetic"}) << c.what;
    EXPECT_EQ(root.entries(), std::vector<std::string>{"program"}) << c.what;
  }
  EXPECT_TRUE(elsewhere.targets().empty());
  // The file was never fetched when its signature already said it could not fit.
  const std::vector<std::string> targets = server.targets();
  // Of the 15 cases, nine fail on the signature alone and never ask for the file. The other six
  // ask once each: the wrong size, the altered file, the endless file, the one announced too large
  // and the two redirects.
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "/xiaz/a.dll"),
            static_cast<long>(std::size(cases)) - 9);
}

TEST_F(UpdateDownloads, ShowsProgressOfTheCurrentFileAndStopsWhenEnded) {
  offer("vornetic", std::string(4096, 'p'), true);
  start({"vornetic"});
  EXPECT_EQ(session.progress_percent(), 0);
  // 50 means that 2048 of the 4096 bytes have arrived, so the download is under way when it is
  // ended.
  ASSERT_TRUE(test_support::wait_until([&] { return session.progress_percent() == 50; }));
  session.end_downloads();
  EXPECT_EQ(session.progress_percent(), 0);
  // The download was abandoned: its end no longer reaches the installation.
  EXPECT_FALSE(last_arrived);
}

TEST_F(UpdateDownloads, AFailedDownloadStillEndsAndIsCaughtByTheCheck) {
  // Nothing is served: every download ends with an error and the check deletes what is left.
  start({"a.dll", "vornetic"});
  ASSERT_TRUE(test_support::wait_until([&] { return !session.downloads_under_way(); }));
  EXPECT_TRUE(requested("/xiaz/a.dll.minisig"));
  // The failure of a.dll ends the chain, so the next signature is not even asked for.
  EXPECT_FALSE(requested("/xiaz/vornetic.minisig"));
  EXPECT_EQ(test_support::entries_in(program), std::vector<std::string>{"vornetic"});
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The process's address space now, in bytes.
std::uint64_t address_space_in_use() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The line gives the size in kB after the seven characters of "VmSize:". stoull skips the blanks
  // and stops at the unit: "VmSize: 2048 kB" gives 2048 * 1024 = 2097152.
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

TEST_F(UpdateDownloads, AFileLargerThanTheAddressSpaceIsCheckedAsItStreams) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more than any limit";
  constexpr std::uint64_t kMiB = 1 << 20;
  // More than the 128 MiB the child gets on top, so holding the whole file in memory fails there.
  constexpr std::uint64_t kFileSize = 160 * kMiB;
  TempFolder source;
  const std::string big = source.file("vornetic");
  {
    std::ofstream out(big, std::ios::binary);
    std::string block(kMiB, '\0');
    for (std::uint64_t i = 0; i < kFileSize / kMiB; ++i) {
      // j is a multiple of 4096, so its low byte is 0 and the stored value is i: block 5 holds a 5
      // at each of these places. Blocks thus differ, and a lost or swapped one changes the file.
      for (std::size_t j = 0; j < block.size(); j += 4096) block[j] = static_cast<char>(i + j);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  TestResponse response;
  response.body_file = big;
  serve("vornetic", response,
        publisher.sign_file(big, update_trusted_comment("2.0.0.1", "vornetic", kFileSize)));
  // The program's part runs in a child whose address space leaves 128 MiB beside what it has:
  // too little to hold the file, enough to check it.
  const pid_t child = ::fork();
  // A forked child has only the forking thread, so the downloads must start inside it, while the
  // parent goes on serving. A single malloc arena keeps new threads from reserving address space
  // for arenas of their own.
  if (child == 0) {
    ::mallopt(M_ARENA_MAX, 1);
    // Soft and hard limit alike. With 300 MiB in use the child may reach 428 MiB, which leaves no
    // room for the 160 MiB file.
    const rlimit limit{address_space_in_use() + 128 * kMiB, address_space_in_use() + 128 * kMiB};
    // The exit code tells the parent what failed: 3 the limit, 2 the wait, 1 the installation.
    // _exit skips the destructors, which would remove the folders the parent still uses.
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
    start({"vornetic"});
    if (!test_support::wait_until([&] { return last_arrived.load(); })) ::_exit(2);
    ::_exit(install_last_update_file(session).status == FinalInstallStatus::script_written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The child wrote to the shared disk, so its file can be checked here, unlike its copy of
  // last_arrived.
  EXPECT_EQ(std::filesystem::file_size(file("vornetic.tmp")), kFileSize);
  EXPECT_EQ(root.entries(), std::vector<std::string>{"program"});
}

}  // namespace
}  // namespace vn
