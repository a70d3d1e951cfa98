// The update information page: fields, file names, the offer and what it fills in the session.
#include <gtest/gtest.h>

#include "platform/text/text.h"
#include "update/update_info.h"
#include "update/update_session.h"

namespace vn {
namespace {

using Names = std::vector<std::string>;

TEST(UpdateInfo, SplitsFieldsAndOffersOnlyANewerVersionWithGoodNames) {
  struct Case {
    std::string page;
    bool readable;
    bool offered;
    Names files;
    std::optional<std::string> notes, auto_start, fifth;
  } cases[] = {
      {"2.0.0.1|new.zip", true, true, {"new.zip"}, {}, {}, {}},
      {"1.2.0.0|new.zip", true, false, {}, {}, {}, {}},
      {"1.1.0.0|old.zip", true, false, {}, {}, {}, {}},
      {"1.2|old.zip", true, false, {}, {}, {}, {}},
      {"1.2.0.0 |a.exe", true, false, {}, {}, {}, {}},
      {"1.2.0.0.1|vornetic", true, true, {"vornetic"}, {}, {}, {}},
      {"9.9.9.9|lumosj.mdb,vornetic|x|1", true, false, {}, {}, {}, {}},
      {"9.9.9.9|vornetic.ini", true, false, {}, {}, {}, {}},
      {"2.0.0.1|", false, false, {}, {}, {}, {}},
      {"2.0.0.1", false, false, {}, {}, {}, {}},
      {"", false, false, {}, {}, {}, {}},
      {"2.0.0.1||notes", true, false, {}, {}, {}, {}},
      {"2.0.0.1|a.dll,b.zip,|line one\\nline two|1|x",
       true,
       true,
       {"a.dll", "b.zip"},
       "line one\\nline two",
       "1",
       "x"},
      {"2.0.0.1|vornetic||true|", true, true, {"vornetic"}, "", "true", {}},
      {"2.0.0.1|vornetic|n| 1|f|more|fields", true, true, {"vornetic"}, "n", " 1", "f"},
      {"1.2.0.0|a.exe|n|1|f", true, false, {}, {}, {}, "f"},
      {"2.0.0.1|a.dll,,b.zip", true, false, {}, {}, {}, {}},
      {"2.0.0.1|..\\x.exe", true, false, {}, {}, {}, {}},
      {"2.0.0.1|new version.exe", true, false, {}, {}, {}, {}},
      {"2.0.0.1|a.exe,sub/b.exe", true, false, {}, {}, {}, {}},
      {"2.0.0.1|,", true, false, {}, {}, {}, {}},
      // The last name is the new program: the program's own file name, or an archive.
      {"2.0.0.1|a.dll,vornetic", true, true, {"a.dll", "vornetic"}, {}, {}, {}},
      {"2.0.0.1|help.txt", true, false, {}, {}, {}, {}},
      {"2.0.0.1|vornetic,a.dll", true, false, {}, {}, {}, {}},
      {"2.0.0.1|Vornetic", true, false, {}, {}, {}, {}},
      {"2.0.0.1|vornetic.exe", true, false, {}, {}, {}, {}},
      {"2.0.0.1|vornetic,zipper.exe", true, true, {"vornetic", "zipper.exe"}, {}, {}, {}},
      {"<html>404 Not Found</html>", false, false, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const UpdateInfo info = parse_update_info(c.page, kProgramVersion, "vornetic");
    EXPECT_EQ(info.readable, c.readable) << c.page;
    EXPECT_EQ(info.offered, c.offered) << c.page;
    EXPECT_EQ(info.file_list, c.files) << c.page;
    EXPECT_EQ(info.notes, c.notes) << c.page;
    EXPECT_EQ(info.auto_start, c.auto_start) << c.page;
    EXPECT_EQ(info.fifth_field, c.fifth) << c.page;
  }
}

TEST(UpdateInfo, DecodesTheGbkPageWithoutSplittingInsideACharacter) {
  // "亅" is 0x81 0x7C in GBK and "昞" 0x95 0x5C: their second bytes are "|" and "\".
  const std::string page = utf8_to_gbk("2.0.0.1|新版.exe,昞.dll|修复了亅错误\\n第二行|1");
  const UpdateInfo info = parse_update_info(page, kProgramVersion, "昞.dll");
  ASSERT_TRUE(info.offered);
  EXPECT_EQ(info.file_list, (Names{"新版.exe", "昞.dll"}));
  EXPECT_EQ(info.notes, "修复了亅错误\\n第二行");
  EXPECT_EQ(info.auto_start, "1");
  // A name that is not GBK at all cannot name a file.
  EXPECT_FALSE(parse_update_info("2.0.0.1|a\xFF.exe", kProgramVersion, "a\xFF.exe").offered);
  // 0x81 0x30 0x81 0x35 decodes to U+0085, a control character.
  EXPECT_FALSE(
      parse_update_info("2.0.0.1|a\x81\x30\x81\x35.zip", kProgramVersion, "vornetic").offered);
}

// Dots are refused just as the whole names "." and "..", so "..." and ".hidden" pass.
TEST(PlainFileName, RefusesFolderPartsBlanksAndShellCharacters) {
  for (const char* good :
       {"a.exe", "新版.exe", "v1.2.zip", "...", ".hidden", "a-b_c+d~e[1]{2}", "caf\xC3\xA9"})
    EXPECT_TRUE(is_plain_file_name(good)) << good;
  for (const char* bad : {"",    ".",   "..",  "a b", "a\tb", "a\x7f", "a\"b", "a\\b",
                          "a/b", "c:a", "a*",  "a?",  "a<",   "a>",    "a|b",  "a&b",
                          "a^b", "a%b", "a!b", "a(b", "a)b",  "a;b",   "a=b",  "a\xC2\x85"})
    EXPECT_FALSE(is_plain_file_name(bad)) << bad;
  // The length is given because a plain literal would end at the zero byte and test the good name
  // "a".
  EXPECT_FALSE(is_plain_file_name(std::string("a\0b", 3)));
}

TEST(UpdateVersion, OnlyADottedDecimalVersionAboveTheOwnIsNewer) {
  struct Case {
    const char* offered;
    bool newer;
  } cases[] = {{"2.0.0.1", true},   {"1.2.0.1", true}, {"1.10", true},     {"1.2.0.0.0.1", true},
               {"1.2.0.0", false},  {"1.2", false},    {"1.1.9.9", false}, {"0.9", false},
               {"1.2.0.0 ", false}, {"v2.0", false},   {"2..0", false},    {"2.0.", false},
               {"", false},         {"-2.0", false},   {"2.0a", false},    {"9999999999", false}};
  for (const Case& c : cases)
    EXPECT_EQ(is_newer_version(c.offered, kProgramVersion), c.newer) << c.offered;
}

TEST(UpdateFileName, NeverTheSettingsConfigurationDatabasesOrBackups) {
  for (const char* good : {"vornetic", "a.dll", "help.chm", "new.zip", "kqbpz.ini.txt~"})
    EXPECT_TRUE(is_update_file_name(good)) << good;
  for (const char* bad : {"kqbpz.ini", "KQBPZ.INI", "vornetic.ini", "lumosj.mdb", "sheet.MDB",
                          "lumosj.mdb-wal", "lumosj.mdb-journal", "BFsd.bak", "BFqd.BAK", "a b"})
    EXPECT_FALSE(is_update_file_name(bad)) << bad;
}

TEST(UpdateOffer, FillsTheSessionOnlyAsFarAsThePageGoes) {
  UpdateSession session;
  UpdateEnvironment environment;
  environment.program_file = "/opt/vornetic/b.exe";
  session.set_environment(environment);
  UpdateOffer before;
  before.newest_version = "before";
  session.set_offer(before);
  std::string fifth = "untouched";
  const std::string base = "http://u.example/xiaz/";
  EXPECT_FALSE(take_update_offer(session, "2.0.0.1|", kProgramVersion, base, "T", fifth));
  EXPECT_EQ(session.offer().newest_version, "before");
  EXPECT_FALSE(take_update_offer(session, "2.0.0.1||notes", kProgramVersion, base, "T", fifth));
  EXPECT_EQ(session.offer().newest_version, "2.0.0.1");
  EXPECT_TRUE(session.offer().file_list.empty());
  EXPECT_EQ(fifth, "untouched");

  ASSERT_TRUE(take_update_offer(session, utf8_to_gbk("3.0|a.dll,b.exe|说明|1|五"), kProgramVersion,
                                base, kUpdateWindowCaption, fifth));
  const UpdateOffer offer = session.offer();
  EXPECT_EQ(offer.newest_version, "3.0");
  EXPECT_EQ(offer.file_list, (Names{"a.dll", "b.exe"}));
  EXPECT_EQ(offer.notes, "说明");
  EXPECT_EQ(offer.auto_start, "1");
  EXPECT_EQ(offer.base_address, base);
  EXPECT_EQ(offer.window_title, "Vornetic--自动更新");
  EXPECT_EQ(fifth, "五");
  // The same page for a program under another file name offers nothing.
  environment.program_file = "/opt/vornetic/vornetic";
  session.set_environment(environment);
  EXPECT_FALSE(take_update_offer(session, "3.0|a.dll,b.exe", kProgramVersion, base, "T", fifth));
}

}  // namespace
}  // namespace vn
