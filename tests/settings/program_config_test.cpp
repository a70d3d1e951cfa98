#include "settings/program_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/text.h"
#include "settings/settings_file.h"

namespace vn {
namespace {

namespace fs = std::filesystem;

class ProgramConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vn_config_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  void put(const std::string& utf8) {
    std::ofstream(folder_ + "/vornetic.ini", std::ios::binary) << utf8_to_gbk(utf8);
  }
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

TEST_F(ProgramConfigTest, ReadsTheThreeSettings) {
  put("[other]\r\nupdate_server_address=http://wrong\r\n"
      "[Config]\r\nupdate_server_address = http://127.0.0.1:8080/ \r\n"
      "update_program_number=17\r\nbuiltin_database_password=默认密码\r\n");
  const ProgramConfig config = read_program_config(folder_);
  EXPECT_EQ(config.update_server_address, "http://127.0.0.1:8080");
  EXPECT_EQ(config.update_program_number, "17");
  EXPECT_EQ(config.builtin_database_password, "默认密码");
}

}  // namespace
}  // namespace vn
