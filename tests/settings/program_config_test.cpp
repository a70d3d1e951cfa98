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
    std::ofstream(folder_ + "/vornetic.ini", std::ios::binary) << utf8_to_gbk(utf8);
  }
  testing::TempFolder temp_;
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

}  // namespace
}  // namespace vn
