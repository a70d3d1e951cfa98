#include "settings/main_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

// The shared keys keep their names and their place in [peizhi]: the file is what older
// programs wrote and read.
TEST(MainSettingsTest, SharedKeysKeepTheFileFormat) {
  testing::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string path = temp.file("kqbpz.ini");

  EXPECT_EQ(read_current_database(path, "/d/默认.kqb"), "/d/默认.kqb");
  EXPECT_EQ(read_current_sheet(path), "");
  EXPECT_EQ(read_skin_number(path), "3");

  ASSERT_TRUE(write_current_database(path, "/d/考勤.kqb"));
  ASSERT_TRUE(write_current_sheet(path, "一月"));
  ASSERT_TRUE(write_skin_number(path, 12));
  EXPECT_EQ(testing::read_bytes(path),
            utf8_to_gbk("[peizhi]\r\ndangqianku=/d/考勤.kqb\r\ndangqianbiao=一月\r\npifu=12\r\n"));

  testing::write_bytes(path, utf8_to_gbk("[PeiZhi]\r\nPIFU=0\r\nDangQianBiao=二月\r\n"));
  EXPECT_EQ(read_current_database(path, "/d/默认.kqb"), "/d/默认.kqb");
  EXPECT_EQ(read_current_sheet(path), "二月");
  EXPECT_EQ(read_skin_number(path), "0");
}

}  // namespace
}  // namespace vn
