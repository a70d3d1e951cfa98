/*
 * Tests reading the program's settings from vornetic.ini in a given folder, and the warning about
 * a password that other users could read. The fixture writes the file as GBK into a temporary
 * folder, and the tests compare what comes back as UTF-8. The warning takes both the folder and
 * the settings already read: it depends on the file's permissions as well as on the password
 * found.
 */
#include "settings/program_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/text.h"
#include "settings/settings_file.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

class ProgramConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    ASSERT_FALSE(folder_.empty());
  }
  void put(const std::string& utf8) {
    // The stream is a temporary, so it is closed at the end of the statement and the bytes are
    // written before a reader opens the file. Earlier contents are replaced.
    std::ofstream(folder_ + "/vornetic.ini", std::ios::binary) << utf8_to_gbk(utf8);
  }
  test_support::TempFolder temp_;
  std::string folder_;
};

TEST_F(ProgramConfigTest, MissingFileOrKeysGiveEmptySettings) {
  ProgramConfig config = read_program_config(folder_);
  EXPECT_EQ(config.update_server_address, "");
  EXPECT_EQ(config.update_program_number, "");
  EXPECT_EQ(config.builtin_database_password, "");

  put("[config]\r\nupdate_program_number=7\r\n");
  config = read_program_config(folder_);
  EXPECT_EQ(config.update_server_address, "");
  EXPECT_EQ(config.update_program_number, "7");
}

TEST_F(ProgramConfigTest, ReadsTheSettings) {
  // The same key stands first in another section, so a search that ignored sections would pick the
  // wrong address. [Config] matches in spite of its capital, and the blanks and the final slash of
  // the address are dropped.
  put("[other]\r\nupdate_server_address=http://wrong\r\n"
      "[Config]\r\nupdate_server_address = http://127.0.0.1:8080/ \r\n"
      "update_program_number=17\r\nbuiltin_database_password=默认密码\r\n"
      "update_public_key=RWQ key\r\n");
  const ProgramConfig config = read_program_config(folder_);
  EXPECT_EQ(config.update_server_address, "http://127.0.0.1:8080");
  EXPECT_EQ(config.update_program_number, "17");
  EXPECT_EQ(config.builtin_database_password, "默认密码");
  EXPECT_EQ(read_update_public_key_text(folder_), "RWQ key");
}

// The password in vornetic.ini is in the clear: a file others may read is worth a warning.
TEST_F(ProgramConfigTest, WarnsWhenOthersMayReadTheBuiltInPassword) {
  struct Case {
    const char* content;
    fs::perms perms;
    bool warned;
  };
  const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
  const Case cases[] = {
      {"builtin_database_password=秘密", owner, false},
      {"builtin_database_password=秘密", owner | fs::perms::group_read, true},
      {"builtin_database_password=秘密", owner | fs::perms::others_read, true},
      {"builtin_database_password=", owner | fs::perms::group_read | fs::perms::others_read, false},
      {"update_program_number=7", owner | fs::perms::others_read, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.content) + " " + std::to_string(static_cast<int>(c.perms)));
    put(std::string("[config]\r\n") + c.content + "\r\n");
    // Rewriting an existing file keeps its old mode, so the permissions are set again for each
    // case, after the write.
    fs::permissions(folder_ + "/vornetic.ini", c.perms);
    const std::string warning = readable_password_warning(folder_, read_program_config(folder_));
    EXPECT_EQ(!warning.empty(), c.warned) << warning;
    if (c.warned) {
      EXPECT_NE(warning.find(folder_ + "/vornetic.ini"), std::string::npos) << warning;
      EXPECT_EQ(warning.find("秘密"), std::string::npos) << "never shows the password";
    }
  }
  fs::remove(folder_ + "/vornetic.ini");
  // The settings are filled in by hand: read from the removed file, the password would be empty,
  // and an empty warning would then say nothing about the absent file.
  ProgramConfig config;
  config.builtin_database_password = "秘密";
  EXPECT_EQ(readable_password_warning(folder_, config), "") << "no file, nothing to read";
}

}  // namespace
}  // namespace vn
