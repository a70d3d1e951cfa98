#include "settings/main_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/text.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

// The shared keys keep their names and their place in [peizhi]: the file is what older
// programs wrote and read.
TEST(MainSettingsTest, SharedKeysKeepTheFileFormat) {
  test_support::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string path = temp.file("kqbpz.ini");

  EXPECT_EQ(read_current_database(path, "/d/默认.kqb"), "/d/默认.kqb");
  EXPECT_EQ(read_current_sheet(path), "");
  EXPECT_EQ(read_skin_number(path), "3");

  ASSERT_TRUE(write_current_database(path, "/d/考勤.kqb"));
  ASSERT_TRUE(write_current_sheet(path, "一月"));
  ASSERT_TRUE(write_skin_number(path, 12));
  EXPECT_EQ(test_support::read_bytes(path),
            utf8_to_gbk("[peizhi]\r\ndangqianku=/d/考勤.kqb\r\ndangqianbiao=一月\r\npifu=12\r\n"));

  test_support::write_bytes(path, utf8_to_gbk("[PeiZhi]\r\nPIFU=0\r\nDangQianBiao=二月\r\n"));
  EXPECT_EQ(read_current_database(path, "/d/默认.kqb"), "/d/默认.kqb");
  EXPECT_EQ(read_current_sheet(path), "二月");
  EXPECT_EQ(read_skin_number(path), "0");
}

// The wage rates and the hours boxes read their defaults when missing, an empty stored text as
// empty, and are written key by key in the order older programs wrote them.
TEST(MainSettingsTest, WageRatesAndHoursBoxesKeepTheirDefaultsAndTheFileFormat) {
  test_support::TempFolder temp;
  const std::string path = temp.file("kqbpz.ini");

  const WageRateTexts defaults = read_wage_rates(path);
  EXPECT_EQ(
      (std::vector<std::string>{defaults.regular_rate, defaults.overtime_rate, defaults.piece_price,
                                defaults.piece_unit, defaults.late_deduction,
                                defaults.absence_deduction, defaults.leave_deduction}),
      (std::vector<std::string>{"0", "0", "0", "1", "0", "0", "0"}));
  for (RememberedHoursBox box :
       {RememberedHoursBox::regular_hours, RememberedHoursBox::overtime_hours,
        RememberedHoursBox::pieces, RememberedHoursBox::leave_hours})
    EXPECT_EQ(read_hours_box(path, box), "0");

  ASSERT_TRUE(write_wage_rates(path, {"1", "2", "3", "", "5", "6", "7"}));
  ASSERT_TRUE(write_hours_box(path, RememberedHoursBox::pieces, "4"));
  ASSERT_TRUE(write_hours_box(path, RememberedHoursBox::regular_hours, ""));
  EXPECT_EQ(test_support::read_bytes(path),
            utf8_to_gbk("[peizhi]\r\njiaban=2\r\nzhenban=1\r\nkuanggongKC=6\r\nchidaoKC=5\r\n"
                        "jijianfei=3\r\njijiandanwei=\r\nqinjiaKC=7\r\njianshu=4\r\n"
                        "zhenbanGS=\r\n"));
  EXPECT_EQ(read_wage_rates(path).piece_unit, "");
  EXPECT_EQ(read_wage_rates(path).overtime_rate, "2");
  EXPECT_EQ(read_hours_box(path, RememberedHoursBox::pieces), "4");
  EXPECT_EQ(read_hours_box(path, RememberedHoursBox::regular_hours), "");
  EXPECT_EQ(read_hours_box(path, RememberedHoursBox::leave_hours), "0");
}

}  // namespace
}  // namespace vn
