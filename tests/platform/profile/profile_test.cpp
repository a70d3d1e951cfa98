#include "platform/profile/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/temporary_files.h"
#include "platform/text/text.h"
#include "support/crash_rounds.h"
#include "support/folder_sync_probe.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    ASSERT_FALSE(folder_.empty());
    // Only the name is set here; a test that does not call put starts without a file.
    path_ = folder_ + "/kqbpz.ini";
  }

  void put(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string bytes() const { return test_support::read_bytes(path_); }
  // Only the settings file itself: a temporary file must never be left behind.
  std::vector<std::string> folder_entries() const { return temp_.entries(); }

  test_support::TempFolder temp_;
  std::string folder_;
  std::string path_;
};

// A settings file as the Windows program leaves it: GBK, CRLF, and some hand-edited oddities.
const std::string kFixture = utf8_to_gbk(
    "orphan=before any section\r\n"
    "[peizhi]\r\n"
    "dangqianku=/data/考勤.mdb\r\n"
    "zhenban=\r\n"
    "  JiaBan  =  12.5  \r\n"
    "quoted=\"  a b  \"\r\n"
    "single='x'\r\n"
    "half=\"x\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "noequals\r\n"
    "\r\n"
    "[kmima]\r\n"
    "考勤=secret\r\n"
    "[PEIZHI]\r\n"
    "late=hidden\r\n"
    "[ jiemian ]\r\n"
    "hbt=假");

// Checks the input of the other tests. Their expected bytes come from the same converter as the
// fixture, so a wrong conversion would cancel out there; here the GBK bytes are spelled out.
TEST_F(ProfileTest, FixtureIsGbkOnDisk) {
  put(kFixture);
  // 考勤 and 假 as their GBK bytes.
  EXPECT_NE(bytes().find("\xBF\xBC\xC7\xDA=secret"), std::string::npos);
  EXPECT_NE(bytes().find("hbt=\xBC\xD9"), std::string::npos);
}

TEST_F(ProfileTest, ReadsValuesAsTheWindowsProfileDoes) {
  put(kFixture);
  struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
  };
  // Names match without regard to case, and blanks around names and values are dropped, so "
  // JiaBan  =  12.5  " gives 12.5. One pair of matching quotes is removed and the blanks inside it
  // stay, but a lone quote is part of the value. A line without "=" defines no key, and of two
  // equal keys the first counts.
  const Case cases[] = {
      {"peizhi", "dangqianku", "d", "/data/考勤.mdb"},
      {"PeiZhi", "DANGQIANKU", "d", "/data/考勤.mdb"},
      {"peizhi", "zhenban", "0", ""},  // an empty value is not the default
      {"peizhi", "jiaban", "0", "12.5"},
      {"peizhi", "quoted", "", "  a b  "},
      {"peizhi", "single", "", "x"},
      {"peizhi", "half", "", "\"x"},
      {"peizhi", "dup", "", "first"},
      {"peizhi", "noequals", "d", "d"},
      {"peizhi", "orphan", "d", "d"},
      {"peizhi", "late", "d", "d"},  // only the first of two equal sections counts
      {"kmima", "考勤", "", "secret"},
      {"jiemian", "hbt", "真", "假"},
      {"jiemian", "lbt", "真", "真"},
      {"nosuch", "hbt", "d", "d"},
      {" \t peizhi", "\x01 jiaban", "d", "12.5"},
      {"", "jiaban", "d", ""},  // empty section or key: empty, not the default
      {"peizhi", "  ", "d", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini_read(path_, c.section, c.key, c.fallback), c.expected)
        << c.section << "/" << c.key;
  }
  // Without a fallback argument a missing key gives an empty text. The next lines treat the path
  // like the names: leading blanks are ignored, and a blank path gives empty instead of the
  // default, while a missing file gives the default.
  EXPECT_EQ(ini_read(path_, "peizhi", "nosuch"), "");
  EXPECT_EQ(ini_read("  " + path_, "peizhi", "jiaban", "d"), "12.5");
  EXPECT_EQ(ini_read(" ", "peizhi", "jiaban", "d"), "");
  EXPECT_EQ(ini_read(folder_ + "/missing.ini", "peizhi", "jiaban", "d"), "d");
  EXPECT_EQ(ini_read(folder_, "peizhi", "jiaban", "d"), "d");  // a folder is not readable
}

TEST_F(ProfileTest, WriteChangesOneLineAndKeepsTheRest) {
  // The last line has no line end on purpose: a key or section added after it must first complete
  // that line, as the lbt and xin cases expect.
  const std::string original = utf8_to_gbk(
      "; kept\r\n[peizhi]\r\npifu = 3\r\nzhenban=8\r\n\r\n[kmima]\r\n考勤=\r\n[jiemian]\r\nhbt=真");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    const char* expected;  // the whole file afterwards, as UTF-8
  };
  const Case cases[] = {
      // The line keeps its text up to "=" and its line end.
      {"PEIZHI", "PIFU", "4",
       "; kept\r\n[peizhi]\r\npifu = "
       "4\r\nzhenban=8\r\n\r\n[kmima]\r\n考勤=\r\n[jiemian]\r\nhbt=真"},
      {"peizhi", "zhenban", "",
       "; kept\r\n[peizhi]\r\npifu = 3\r\nzhenban=\r\n\r\n[kmima]\r\n考勤=\r\n[jiemian]\r\nhbt=真"},
      {"jiemian", "hbt", "假",
       "; kept\r\n[peizhi]\r\npifu = "
       "3\r\nzhenban=8\r\n\r\n[kmima]\r\n考勤=\r\n[jiemian]\r\nhbt=假"},
      // A new key goes after the section's last line that is not blank.
      {"peizhi", "jiaban", "1.5",
       "; kept\r\n[peizhi]\r\npifu = 3\r\nzhenban=8\r\njiaban=1.5\r\n\r\n[kmima]\r\n考勤=\r\n"
       "[jiemian]\r\nhbt=真"},
      {"jiemian", "lbt", "假",
       "; kept\r\n[peizhi]\r\npifu = "
       "3\r\nzhenban=8\r\n\r\n[kmima]\r\n考勤=\r\n[jiemian]\r\nhbt=真\r\n"
       "lbt=假\r\n"},
      // A new section goes at the end.
      {"xin", "a", "b",
       "; kept\r\n[peizhi]\r\npifu = "
       "3\r\nzhenban=8\r\n\r\n[kmima]\r\n考勤=\r\n[jiemian]\r\nhbt=真\r\n"
       "[xin]\r\na=b\r\n"},
      {"kmima", "考勤", "vnk1:abc",
       "; kept\r\n[peizhi]\r\npifu = "
       "3\r\nzhenban=8\r\n\r\n[kmima]\r\n考勤=vnk1:abc\r\n[jiemian]\r\n"
       "hbt=真"},
  };
  for (const Case& c : cases) {
    // Restores the file, so each expected text shows the effect of one write alone.
    put(original);
    EXPECT_TRUE(ini_write(path_, c.section, c.key, c.value)) << c.key;
    EXPECT_EQ(bytes(), utf8_to_gbk(c.expected)) << c.key;
    // The fallback differs from each value written, so the zhenban case proves that an empty value
    // is stored and not mistaken for a missing key.
    EXPECT_EQ(ini_read(path_, c.section, c.key, "default"), c.value) << c.key;
  }
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"kqbpz.ini"});
}

TEST_F(ProfileTest, WriteCreatesTheFileAndKeepsItsLineEnds) {
  EXPECT_TRUE(ini_write(path_, "peizhi", "pifu", "0"));
  EXPECT_TRUE(ini_write(path_, "kmima", "考勤", ""));
  // A file made from nothing gets CRLF line ends, and the second write adds its section at the
  // end.
  EXPECT_EQ(bytes(), utf8_to_gbk("[peizhi]\r\npifu=0\r\n[kmima]\r\n考勤=\r\n"));
  EXPECT_EQ(ini_read(path_, "kmima", "考勤", "default"), "");

  // An existing file that uses bare LF gets LF for its new line as well.
  put("[a]\nx=1\n");
  EXPECT_TRUE(ini_write(path_, "a", "y", "2"));
  EXPECT_EQ(bytes(), "[a]\nx=1\ny=2\n");
}

TEST_F(ProfileTest, AWriteReadsBackAndARepeatLeavesTheFileAsItIs) {
  struct Case {
    const char* before;
    const char* value;
    const char* after;  // after writing S/k, once or twice
  };
  const Case cases[] = {
      // A lone "\r" is line text, never the file's line end.
      {"x\r", "v", "x\r\r\n[S]\r\nk=v\r\n"},
      {"[S]\r", "v", "[S]\r\r\nk=v\r\n"},
      {"[S]\nk=old\r", "v", "[S]\nk=v"},
      {"a\rb\n[S]\n", "v", "a\rb\n[S]\nk=v\n"},
      // A value with blanks of its own replaces those after "=".
      {"[S]\nk = old\n", " 'v' ", "[S]\nk = 'v' \n"},
      {"[S]\nk = old\n", "v", "[S]\nk = v\n"},
  };
  for (const Case& c : cases) {
    put(c.before);
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(ini_write(path_, "S", "k", c.value)) << c.before;
      EXPECT_EQ(ini_read(path_, "S", "k", "default"), "v") << c.before;
      EXPECT_EQ(bytes(), c.after) << c.before << " round " << round;
    }
  }
}

TEST_F(ProfileTest, RoundTripsTextsOfAnyKind) {
  const std::string values[] = {"",
                                "0",
                                "16777215",
                                "真",
                                "/路径/带 空格/考勤.mdb",
                                "😀 outside GBK",
                                "a=b=c",
                                "[not a section]"};
  // All values go into the same key, so each write replaces the one before. "a=b=c" comes back
  // whole only if the line is split at its first "=", and the bracketed text only if a section is
  // recognised at the start of a line.
  for (const std::string& value : values) {
    ASSERT_TRUE(ini_write(path_, "peizhi", "v", value)) << value;
    EXPECT_EQ(ini_read(path_, "peizhi", "v", "default"), value);
  }
}

TEST_F(ProfileTest, LongValuesAreCutOnReadAtACharacterBoundary) {
  // A value of exactly the limit is returned whole, and one byte more loses just that byte.
  std::string exact(kIniValueLimit, 'a');
  ASSERT_TRUE(ini_write(path_, "s", "exact", exact));
  EXPECT_EQ(ini_read(path_, "s", "exact"), exact);
  ASSERT_TRUE(ini_write(path_, "s", "longer", exact + "b"));
  EXPECT_EQ(ini_read(path_, "s", "longer"), exact);
  // "a" and 6000 double-byte characters: 12001 bytes, cut to "a" and 5119 characters.
  std::string chinese = "a";
  for (int i = 0; i < 6000; ++i) chinese += "考";
  ASSERT_TRUE(ini_write(path_, "s", "chinese", chinese));
  // The limit counts GBK bytes: 1 + 5119 * 2 is 10239, and one more character would make 10241.
  // substr counts UTF-8 bytes, three for this character, hence the factor 3.
  EXPECT_EQ(ini_read(path_, "s", "chinese"), chinese.substr(0, 1 + 5119 * 3));
  // The whole value is kept in the file.
  EXPECT_NE(bytes().find(utf8_to_gbk(chinese)), std::string::npos);
}

TEST_F(ProfileTest, FailedWritesChangeNothing) {
  put(kFixture);
  struct Case {
    std::string file, section, key, value;
  };
  // The first two cases name a file that cannot be written. The others hold characters that would
  // change the file's structure: "=" in a key would move the split, and a line break in a value
  // would let "[kmima]" start a new section.
  const Case cases[] = {
      {folder_ + "/missing/kqbpz.ini", "peizhi", "pifu", "1"},
      {folder_, "peizhi", "pifu", "1"},
      {path_, "", "pifu", "1"},
      {path_, "peizhi", " ", "1"},
      {path_, "peizhi", "a=b", "1"},
      {path_, "peizhi", "[x]", "1"},
      {path_, "pei]zhi", "pifu", "1"},
      {path_, "peizhi", "pifu", "1\r\n[kmima]"},
      {path_, "pei\nzhi", "pifu", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ini_write(c.file, c.section, c.key, c.value)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(bytes(), kFixture);
  // A failed write must not create the missing folder either.
  EXPECT_FALSE(fs::exists(folder_ + "/missing"));

  // A read-only file stays as it is, even for a user who could override the permission.
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  EXPECT_FALSE(ini_write(path_, "peizhi", "pifu", "1"));
  EXPECT_EQ(bytes(), kFixture);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"kqbpz.ini"});
}

// The GB18030 codec has no bytes for these private-use code points and writes "?" for them.
// A key holding one would be written under another name and never read back.
TEST_F(ProfileTest, TextsTheFileCannotHoldAreRefusedAndChangeNothing) {
  put(kFixture);
  std::vector<char32_t> unmapped;
  for (char32_t c = 0xE78D; c <= 0xE796; ++c) unmapped.push_back(c);
  for (char32_t c : {0xE816, 0xE817, 0xE818, 0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE831, 0xE832, 0xE83B,
                     0xE843, 0xE854, 0xE855, 0xE864})
    unmapped.push_back(c);
  ASSERT_EQ(unmapped.size(), 24u);
  for (char32_t c : unmapped) {
    std::string utf8;
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
    SCOPED_TRACE(static_cast<unsigned>(c));
    ASSERT_NE(gbk_to_utf8(utf8_to_gbk(utf8)), utf8) << "the codec holds this one after all";
    for (int round = 0; round < 2; ++round) {
      EXPECT_FALSE(ini_write(path_, "kmima", "考勤" + utf8, "secret"));
      EXPECT_FALSE(ini_write(path_, "peizhi", "dangqianbiao", "一月" + utf8));
      EXPECT_FALSE(ini_write(path_, "peizhi" + utf8, "pifu", "1"));
    }
  }
  EXPECT_EQ(bytes(), kFixture);
  EXPECT_EQ(folder_entries(), std::vector<std::string>{"kqbpz.ini"});
}

// A write that reported success survives a power cut: the renamed file's folder entry is on
// the disk as well.
TEST_F(ProfileTest, ASuccessfulWriteSyncsTheFolderAfterItsRename) {
  put(kFixture);
  test_support::clear_folder_syncs();
  ASSERT_TRUE(ini_write(path_, "peizhi", "pifu", "1"));
  EXPECT_TRUE(test_support::folder_synced_holding(folder_, "kqbpz.ini"));
}

TEST_F(ProfileTest, ReplacingKeepsPermissionsAndLinks) {
  put(kFixture);
  // An unusual mode, so that a replacement file created with default permissions would be noticed.
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(ini_write(path_, "peizhi", "pifu", "1"));
  EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0640));

  const std::string link = folder_ + "/link.ini";
  fs::create_symlink(path_, link);
  // Writing through the link must change the file it points to and leave the link in place;
  // replacing the link itself would leave the old value under path_.
  ASSERT_TRUE(ini_write(link, "peizhi", "pifu", "2"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ini_read(path_, "peizhi", "pifu"), "2");
}

// Four threads add 25 keys each, 100 different ones in total. Two writers that started from the
// same content would each put back a file without the other's key, so one missing key shows that
// writes overlapped.
TEST_F(ProfileTest, WritesFromSeveralThreadsAreAllKept) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        ini_write(path_, "s", "k" + std::to_string(t) + "_" + std::to_string(i), "v");
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(ini_read(path_, "s", "k" + std::to_string(t) + "_" + std::to_string(i)), "v");
    }
  }
}

TEST_F(ProfileTest, AWriterKilledAtAnyMomentLeavesEveryKeyOldOrNew) {
  // Write n gives key n % 50 a small value or, every other write, one near the value limit.
  const auto value = [](long n) {
    const std::string tag = "值" + std::to_string(n);
    return n % 2 ? std::string(9000, static_cast<char>('a' + n % 26)) + tag : tag;
  };
  const auto key = [](long n) { return "k" + std::to_string(n % 50); };
  std::vector<std::string> expected(50);
  for (long n = 0; n < 50; ++n) {
    expected[static_cast<std::size_t>(n)] = value(n);
    ASSERT_TRUE(ini_write(path_, "s", key(n), value(n)));
  }
  test_support::run_crash_rounds(
      {"settings file", 100, 20000},
      [&](test_support::CrashReporter& reporter) {
        for (long n = 50;; ++n) {
          reporter.begin(n);
          if (!ini_write(path_, "s", key(n), value(n))) _exit(2);
          reporter.done(n);
        }
      },
      [&](const test_support::CrashRound& round) {
        for (long n : round.done) expected[static_cast<std::size_t>(n % 50)] = value(n);
        for (long k = 0; k < 50; ++k) {
          const std::string read = ini_read(path_, "s", key(k), "missing");
          const bool begun_here = round.begun && *round.begun % 50 == k;
          ASSERT_TRUE(read == expected[static_cast<std::size_t>(k)] ||
                      (begun_here && read == value(*round.begun)))
              << key(k) << " holds " << read.size() << " bytes ending in "
              << read.substr(read.size() - std::min<std::size_t>(read.size(), 8));
          expected[static_cast<std::size_t>(k)] = read;
        }
        // The temporary file a killed write left goes with the next start-up's sweep.
        remove_stale_temporaries(folder_);
        EXPECT_EQ(folder_entries(), std::vector<std::string>{"kqbpz.ini"});
      });
}

}  // namespace
}  // namespace vn
