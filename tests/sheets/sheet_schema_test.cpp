#include "sheets/sheet_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/attendance_db.h"
#include "sheets/database_file.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

// The positions, names and number flags are written down apart from the create statement
// they come with: a sheet made from the statement must agree with each of them.
class SheetSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = folder_.file("schema.db");
    ASSERT_TRUE(create_database_table(db_, path, "表", kSheetColumnList, "pw", false));
    ASSERT_TRUE(db_.db_open(path, "", "pw"));
  }

  // A text for every column that it accepts, a different one for each.
  static std::vector<std::string> accepted_values() {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < kSheetColumns.size(); ++i)
      values.push_back(kSheetColumns[i].number ? std::to_string(i + 1) : "t" + std::to_string(i));
    return values;
  }

  test_support::TempFolder folder_;
  AttendanceDb db_;
};

TEST_F(SheetSchemaTest, FieldPositionsAndNamesMatchACreatedSheet) {
  ASSERT_TRUE(db_.db_execute(insert_record_statement("表"), accepted_values()));
  const RecordSet rs = db_.db_query("select * from [表]");
  ASSERT_TRUE(rs);
  ASSERT_FALSE(db_.at_end(rs));
  for (int field = sheet_field::id; field <= sheet_field::day; ++field) {
    SCOPED_TRACE(std::string(field_name(field)));
    const FieldValue by_position = db_.field(rs, field);
    EXPECT_FALSE(by_position.is_empty());
    EXPECT_EQ(db_.field(rs, field_name(field)).to_text(), by_position.to_text());
  }
}

TEST_F(SheetSchemaTest, NumberColumnsAreTheOnesThatRefuseAText) {
  for (std::size_t i = 0; i < kSheetColumns.size(); ++i) {
    SCOPED_TRACE(std::string(kSheetColumns[i].name));
    std::vector<std::string> values = accepted_values();
    values[i] = "x";
    EXPECT_EQ(db_.db_execute(insert_record_statement("表"), values), !kSheetColumns[i].number);
  }
}

}  // namespace
}  // namespace vn
