/*
 * Tests adding and modifying hours in an attendance sheet, from single helpers up to the whole
 * request. hours_date and exclusion_text prepare the input, update_attendance_records changes
 * existing records, and insert_attendance_record appends one. apply_hours joins them: it picks the
 * employees by target, leaves out the excluded ones, and updates or inserts for each. It must take
 * effect as a whole or not at all, which is tested with refused statements and with a writer
 * process killed at arbitrary moments.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "sheets/add_hours.h"
#include "sheets/sheet_query.h"
#include "support/crash_rounds.h"
#include "support/hours_sheet.h"

namespace vn {
namespace {

using test_support::HoursSheet;
using test_support::kDate;
using test_support::kSheet;

HoursBoxes boxes_with(std::string regular, std::string pieces) {
  // The values go by position: regular hours, overtime and its time range, pieces, absence, late,
  // leave and its time range. The sums expected in the tests below rest on these fixed numbers.
  HoursBoxes b{regular, "1.5", "18:00-20:00", pieces, "2", "10", "0.5", "13:00-13:30"};
  return b;
}

TEST(HoursDate, IsTheDateTextWithoutTimeAndItsParts) {
  // Month and day are written without leading zeros, and the time of day is dropped. Records are
  // found by this text, so its exact form matters.
  const HoursDate date = hours_date({2024, 5, 3, 10, 20, 30});
  EXPECT_EQ(date.date_text, "2024年5月3日");
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 5);
  EXPECT_EQ(date.day, 3);
  EXPECT_EQ(hours_date({2024, 12, 31, 0, 0, 0}).date_text, "2024年12月31日");
}

TEST(Exclusion, NamesSeparatedByBlanksAreExcludedAsWholeNames) {
  struct Case {
    const char* box;
    const char* name;
    bool excluded;
  };
  // The box is wrapped in blanks and the name is looked for with a blank on both sides: 李 is not
  // found in " 李四 ", while a double blank between names does no harm. A comma does not separate
  // names, and letter case is ignored.
  const Case cases[] = {
      {"李四", "李四", true},       {"李四 王五", "王五", true}, {"李四王五", "王五", false},
      {"李四", "李", false},        {"", "李四", false},         {"张三  李四", "李四", true},
      {"李四,王五", "李四", false}, {"tom 李四", "Tom", true},   {"TOM", "tom", true},
      {"Tom", "Tommy", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_excluded(exclusion_text(c.box), c.name), c.excluded) << c.box << "/" << c.name;
  EXPECT_EQ(exclusion_text(""), "");
  EXPECT_EQ(exclusion_text("李四"), " 李四 ");
}

TEST(UpdateAttendanceRecords, ModifySetsEveryColumnAndAddSumsAndAppends) {
  HoursSheet sheet;
  // The apostrophe would end a quoted SQL text if the name were pasted into the statement, so this
  // record also checks that names are passed as values.
  sheet.add({"O'Brien", kDate, "8", "1", "08:00-09:00", "3", "1", "5", "2", "12:00-12:30"});
  sheet.add({.name = "O'Brien", .date = "2024年5月4日", .regular = "8"});
  const RecordCondition one{kDate, "O'Brien"};

  // Numbers are summed, such as regular 8 + 2 = 10 and late 5 + 10 = 15, while time ranges are
  // joined with a semicolon.
  ASSERT_TRUE(update_attendance_records(sheet.db, kSheet, kHoursAdd, one, boxes_with("2", "4")));
  auto rows = sheet.records();
  EXPECT_EQ(rows[0].regular, "10");
  EXPECT_EQ(rows[0].overtime, "2.5");
  EXPECT_EQ(rows[0].overtime_periods, "08:00-09:00;18:00-20:00");
  EXPECT_EQ(rows[0].pieces, "7");
  EXPECT_EQ(rows[0].absence, "3");
  EXPECT_EQ(rows[0].late, "15");
  EXPECT_EQ(rows[0].leave, "2.5");
  EXPECT_EQ(rows[0].leave_periods, "12:00-12:30;13:00-13:30");
  EXPECT_EQ(rows[1].regular, "8") << "another date is not touched";

  HoursBoxes modify = boxes_with("7.25abc", " 6 ");  // numeric value / surrounding blanks
  modify.overtime_periods.clear();
  ASSERT_TRUE(update_attendance_records(sheet.db, kSheet, kHoursModify, one, modify));
  rows = sheet.records();
  EXPECT_EQ(rows[0].regular, "7.25");
  EXPECT_EQ(rows[0].overtime, "1.5");
  EXPECT_EQ(rows[0].overtime_periods, "") << "an empty box stores an empty text";
  EXPECT_EQ(rows[0].pieces, "6");
  EXPECT_EQ(rows[0].leave_periods, "13:00-13:30");
  EXPECT_EQ(sheet.value("O'Brien", "年"), "2024") << "year, month and day stay";
  EXPECT_EQ(sheet.value("O'Brien", "日"), "1");

  EXPECT_TRUE(update_attendance_records(sheet.db, kSheet, kHoursAdd, {kDate, "无此人"},
                                        boxes_with("1", "1")))
      << "no matching record is still a success";
}

TEST(UpdateAttendanceRecords, ABoxThatIsNotAPlainNumberStoresNothing) {
  HoursSheet sheet;
  sheet.add({.name = "张三", .date = kDate, .regular = "8"});
  // Empty, a lone sign or point, an exponent, a leading plus, two points, a full-width digit and a
  // trailing letter. The check is made through the pieces box, because the regular-hours box may
  // be read more leniently, as 7.25abc shows above.
  const char* refused[] = {"", "-", ".", "1e3", "+5", "1.2.3", "５", "5x"};
  for (const char* pieces : refused) {
    // With std::nullopt the condition has no name, so 张三's record of the date is within reach and
    // would change if a bad box were let through.
    for (int mode : {kHoursAdd, kHoursModify})
      EXPECT_FALSE(update_attendance_records(sheet.db, kSheet, mode, {kDate, std::nullopt},
                                             boxes_with("1", pieces)))
          << pieces;
    EXPECT_FALSE(insert_attendance_record(sheet.db, kSheet, "李四", hours_date({2024, 5, 3}),
                                          boxes_with("1", pieces), true))
        << pieces;
  }
  ASSERT_EQ(sheet.records().size(), 1u);
  EXPECT_EQ(sheet.records()[0].regular, "8");
  EXPECT_EQ(sheet.records()[0].overtime_periods, "");

  const char* accepted[] = {"5", "-5", ".5", "5.", " 5 "};
  for (const char* pieces : accepted)
    EXPECT_TRUE(insert_attendance_record(sheet.db, kSheet, "李四", hours_date({2024, 5, 3}),
                                         boxes_with("1", pieces), false))
        << pieces;
  // One record from the start plus five inserts. They share a name and a date, so
  // insert_attendance_record itself does not look for an existing record; its caller has to.
  EXPECT_EQ(sheet.records().size(), 6u);
}

TEST(UpdateAttendanceRecords, AKeyMadeByAnotherToolIsAValueNotStatementText) {
  // A sheet written by another tool may key its records by text; a key is only ever compared.
  HoursSheet sheet;
  const std::string table = "外来";
  ASSERT_TRUE(sheet.db.db_execute("create table [外来] ([ID] VARCHAR(20)," +
                                  std::string(kSheetColumnList) + ")"));
  // Pasted into a where clause, the key "0 or 1=1" would match both records and raise 乙 as well.
  // Compared as a value it matches one: 甲 goes from 8 to 11 and 乙 stays at 8.
  for (const auto& [id, name] : {std::pair{"0 or 1=1", "甲"}, std::pair{"7", "乙"}})
    ASSERT_TRUE(sheet.db.db_execute(
        "insert into [外来] ([ID],[姓名],[日期],[正班工时]) values (?,?,?,8)", {id, name, kDate}));

  // Adding with time ranges writes each record by its key.
  ASSERT_TRUE(
      update_attendance_records(sheet.db, table, kHoursAdd, {kDate, "甲"}, boxes_with("3", "1")));
  const RecordSet rs = sheet.db.db_query("select [姓名],[正班工时] from [外来] order by [姓名]");
  std::vector<std::string> rows;
  // Field numbers start at 1, in the order of the select list.
  for (; !sheet.db.at_end(rs); sheet.db.move_next(rs))
    rows.push_back(sheet.db.field(rs, 1).to_text() + "=" + sheet.db.field(rs, 2).to_text());
  EXPECT_EQ(rows, (std::vector<std::string>{"乙=8", "甲=11"}));
}

TEST(InsertAttendanceRecord, WritesTheNewRecordColumns) {
  HoursSheet sheet;
  const HoursDate date = hours_date({2024, 5, 3, 9, 0, 0});
  // The last argument decides how the regular-hours box is read: false demands a plain number,
  // true takes the numeric value, so an empty box becomes 0.
  EXPECT_FALSE(insert_attendance_record(sheet.db, kSheet, "张三", date, boxes_with("", "1"), false))
      << "an empty regular-hours box is no number";
  ASSERT_TRUE(insert_attendance_record(sheet.db, kSheet, "张三", date, boxes_with("", "1"), true))
      << "the named target takes its numeric value";
  const auto rows = sheet.records();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].date, kDate);
  EXPECT_EQ(rows[0].regular, "0");
  EXPECT_EQ(rows[0].overtime, "1.5");
  EXPECT_EQ(rows[0].overtime_periods, "18:00-20:00");
  EXPECT_EQ(rows[0].late, "10");
  EXPECT_EQ(sheet.value("张三", "年"), "2024");
  EXPECT_EQ(sheet.value("张三", "月"), "5");
  EXPECT_EQ(sheet.value("张三", "日"), "3");
}

TEST(ApplyHours, ARefusalPartWayStoresNothingAndARetryAddsOnce) {
  // Each run reaches a refused statement after others have succeeded: the ranges of the last
  // record of the date would pass the column's 100 characters, or a new record's name its 20.
  const std::string long_ranges(90, 'x');
  struct Case {
    const char* what;
    HoursTarget target;
    std::vector<std::string> names;  // listed, and selected for the selected target
  } cases[] = {
      {"every record of the date, record by record", HoursTarget::all, {"张三", "李四", "王五"}},
      {"selected: an update, then a refused insert",
       HoursTarget::selected,
       {"张三", std::string(21, 'n')}},
  };
  for (const Case& c : cases) {
    HoursSheet sheet;
    sheet.add({.name = "张三", .date = kDate, .regular = "1"});
    sheet.add({.name = "李四", .date = kDate, .regular = "1"});
    // The range in the boxes has 11 characters and needs a semicolon before it: 90 + 1 + 11 = 102,
    // past the limit of 100. This record is added last, so the two before it have been updated
    // when the refusal comes.
    sheet.add({.name = "王五", .date = kDate, .regular = "1", .overtime_periods = long_ranges});
    // The mode is left at its default, which adds.
    HoursRequest request;
    request.date = hours_date({2024, 5, 3, 0, 0, 0});
    request.boxes = boxes_with("2", "1");
    request.target = c.target;
    request.listed = c.names;
    request.selected = c.names;
    const std::vector<test_support::Stored> before = sheet.records();

    EXPECT_FALSE(apply_hours(sheet.db, kSheet, request).succeeded) << c.what;
    const std::vector<test_support::Stored> after = sheet.records();
    ASSERT_EQ(after.size(), before.size()) << c.what;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].regular, before[i].regular) << c.what << ": " << after[i].name;
      EXPECT_EQ(after[i].overtime_periods, before[i].overtime_periods) << c.what;
    }

    // Once the refusal is out of the way, the same add gives each record its hours once.
    ASSERT_TRUE(sheet.db.db_execute("update " + bracketed_identifier(kSheet) +
                                    " set [加班时间] = '' where [姓名] = '王五'"));
    // Drops the name of 21 characters that caused the refusal in the second case. The first case
    // works from the listed names, so this does not affect it.
    request.selected.resize(1);
    EXPECT_TRUE(apply_hours(sheet.db, kSheet, request).succeeded) << c.what;
    // 1 + 2 = 3. Had the refused attempt left its hours behind, the retry would give 5, and the
    // time range would appear twice.
    EXPECT_EQ(sheet.value("张三", "正班工时"), "3") << c.what;
    EXPECT_EQ(sheet.value("张三", "加班时间"), "18:00-20:00") << c.what;
  }
}

TEST(ApplyHours, AllEmployeesAreEachUpdatedOrGivenARecord) {
  // The date has a record for 张三 only; 赵六's record of the date is not in the list.
  struct Case {
    const char* excluded;
    std::vector<std::string> with_hours;  // regular hours 2 on kDate
    std::vector<std::string> without;     // no record of kDate
    std::size_t records;                  // in the sheet afterwards
  };
  // The sheet starts with 3 records. 李四 has one of another date and 王五 has none, so both need a
  // new one: 3 + 2 = 5. Excluding 王五 leaves one insert, giving 4. In the last case 张三 fits neither
  // list, since that record of the date exists but keeps its 0 hours.
  const Case cases[] = {
      {"", {"张三", "李四", "王五"}, {}, 5},
      {"王五", {"张三", "李四"}, {"王五"}, 4},
      {"张三 王五", {"李四"}, {"王五"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.excluded);
    HoursSheet sheet;
    sheet.add({.name = "张三", .date = kDate, .regular = "0"});
    sheet.add({.name = "李四", .date = "2024年5月2日", .regular = "8"});
    sheet.add({.name = "赵六", .date = kDate, .regular = "5"});
    HoursRequest request;
    request.date = hours_date({2024, 5, 3, 0, 0, 0});
    request.boxes = boxes_with("2", "1");
    request.listed = {"张三", "李四", "王五"};
    request.excluded_box = c.excluded;
    ASSERT_TRUE(apply_hours(sheet.db, kSheet, request).succeeded);
    for (const std::string& name : c.with_hours)
      EXPECT_EQ(sheet.value(name, "正班工时"), "2") << name;
    for (const std::string& name : c.without)
      EXPECT_EQ(sheet.value(name, "正班工时"), "none") << name;
    EXPECT_EQ(sheet.value("赵六", "正班工时"), "5") << "an employee not listed is not touched";
    EXPECT_EQ(sheet.records().size(), c.records);
  }
}

TEST(ApplyHours, AnEmptyNumberBoxIsZeroAndOneWithoutANumberIsNamed) {
  HoursSheet sheet;
  sheet.add({.name = "张三", .date = kDate, .regular = "8", .pieces = "4"});
  HoursRequest request;
  request.date = hours_date({2024, 5, 3, 0, 0, 0});
  request.target = HoursTarget::all;
  request.listed = {"张三", "李四"};
  // An add with empty boxes changes nothing in an existing record, 8 + 0 = 8, but still creates
  // the record that 李四 lacks.
  request.boxes = {"", "", "", "", "", "", "", ""};
  const HoursOutcome added = apply_hours(sheet.db, kSheet, request);
  EXPECT_TRUE(added.succeeded);
  EXPECT_EQ(added.refused_box, nullptr);
  EXPECT_EQ(sheet.value("张三", "正班工时"), "8");
  EXPECT_EQ(sheet.value("李四", "件数"), "0") << "the new record takes 0 for the empty boxes";

  struct Case {
    // A pointer to member lets one loop spoil a different box in each case and compare it directly
    // with refused_box, which names the box in the same way.
    std::string HoursBoxes::*box;
    const char* text;
  };
  const Case refused[] = {{&HoursBoxes::regular_hours, "-"}, {&HoursBoxes::overtime, "."},
                          {&HoursBoxes::pieces, "1.2.3"},    {&HoursBoxes::absence, "--1"},
                          {&HoursBoxes::late, "1-"},         {&HoursBoxes::leave, "abc"}};
  for (const Case& c : refused)
    for (int mode : {kHoursAdd, kHoursModify}) {
      SCOPED_TRACE(c.text);
      // Starts from a fresh copy with good boxes, so the spoilt box is the single one that can be
      // reported.
      HoursRequest bad = request;
      bad.mode = mode;
      bad.boxes = boxes_with("1", "1");
      bad.boxes.*c.box = c.text;
      const HoursOutcome outcome = apply_hours(sheet.db, kSheet, bad);
      EXPECT_FALSE(outcome.succeeded);
      EXPECT_EQ(outcome.refused_box, c.box);
      EXPECT_EQ(sheet.value("张三", "正班工时"), "8");
      // 张三's record and the one the first add made for 李四; a refused request inserts nothing.
      EXPECT_EQ(sheet.records().size(), 2u);
    }
}

TEST(ApplyHours, AnEmployeeStoredWithBlanksAroundTheNameIsOneEmployee) {
  for (const HoursTarget target : {HoursTarget::all, HoursTarget::selected, HoursTarget::named}) {
    HoursSheet sheet;
    sheet.add({.name = "周杰 ", .date = kDate, .regular = "1"});
    // The blank before this name is a full-width one, while 周杰 above has an ordinary blank at the
    // end. Both kinds have to be ignored when names are matched.
    sheet.add({.name = "　李四", .date = kDate, .regular = "1"});
    HoursRequest request;
    request.date = hours_date({2024, 5, 3, 0, 0, 0});
    request.boxes = boxes_with("2", "1");
    request.target = target;
    request.listed = distinct_employees({"周杰 ", "　李四"});
    request.selected = request.listed;
    // Given without the blank that the sheet holds, so a plain comparison would miss the record
    // and insert a second one.
    request.named_employee = "周杰";
    ASSERT_TRUE(apply_hours(sheet.db, kSheet, request).succeeded);
    const std::vector<test_support::Stored> rows = sheet.records();
    ASSERT_EQ(rows.size(), 2u) << "no second record for the same employee";
    EXPECT_EQ(rows[0].regular, "3");
    // The named target reaches 周杰 alone, so 李四 keeps 1; the other two targets give both 1 + 2 = 3.
    EXPECT_EQ(rows[1].regular, target == HoursTarget::named ? "1" : "3");
  }
}

// Write n of the killed writer: odd ones add an hour and a time range to every record of the
// date (a statement per record), even ones overwrite them all with n hours and no range.
HoursRequest crash_write(long n) {
  HoursRequest request;
  request.mode = n % 2 ? kHoursAdd : kHoursModify;
  request.date = hours_date({2024, 5, 3, 0, 0, 0});
  // An odd write adds 1 to the n - 1 hours left by the write before it, so the total is again n.
  // The even write before it cleared the time range, so the appended range stands alone: write 2
  // leaves 2 hours and no range, write 3 leaves 3 hours and the range "1".
  request.boxes = {n % 2 ? "1" : std::to_string(n), "0", n % 2 ? "1" : "", "0", "0", "0", "0", ""};
  for (int i = 0; i < 50; ++i) request.listed.push_back("工人" + std::to_string(i));
  return request;
}

TEST(ApplyHours, AnAddKilledAtAnyMomentIsWhollyThereOrWhollyAbsent) {
  test_support::CheapKeyDerivation cheap_keys;
  HoursSheet sheet;
  for (int i = 0; i < 50; ++i) sheet.add({.name = "工人" + std::to_string(i), .date = kDate});
  const std::string path = sheet.file("kq.mdb");
  // The writer opens the file itself, so the test's own connection is closed while it runs. The
  // check reopens the file and closes it again before the next round.
  sheet.db.db_close();
  test_support::run_crash_rounds(
      {"hours add and modify", 100, 3000},
      [&](test_support::CrashReporter& reporter) {
        AttendanceDb db;
        // _exit ends the writer at once, without running destructors or exit handlers. The two
        // codes tell a failed open from a failed write.
        if (!db.db_open(path, "", "口令")) _exit(2);
        for (long n = 1;; ++n) {
          // The number is reported before the write and again after it. A kill in between leaves a
          // write that was begun but not confirmed, and the check has to allow for both results.
          reporter.begin(n);
          if (!apply_hours(db, kSheet, crash_write(n)).succeeded) _exit(3);
          reporter.done(n);
        }
      },
      [&](const test_support::CrashRound& round) {
        // After write n every record holds n hours, and a time range when n is odd.
        ASSERT_TRUE(sheet.db.db_open(path, "", "口令"));
        const RecordSet check = sheet.db.db_query("PRAGMA integrity_check");
        EXPECT_EQ(sheet.db.field(check, 1).text, "ok");
        const std::vector<test_support::Stored> rows = sheet.records();
        ASSERT_EQ(rows.size(), 50u);
        // The expected hours and time range as one text: "3/1" after write 3, "4/" after write 4,
        // and "0/" when no write took effect.
        const auto state = [](long n) { return std::to_string(n) + (n % 2 ? "/1" : "/"); };
        const std::string first = rows[0].regular + "/" + rows[0].overtime_periods;
        // The last confirmed write must be there. The one begun after it may be there too, because
        // the kill can fall between its commit and the report.
        EXPECT_TRUE(first == state(round.last_done()) ||
                    (round.begun && first == state(*round.begun)))
            << first << " after write " << round.last_done();
        // An add runs a statement per record, so a write stored in part would show up here as
        // records that differ from the first.
        for (const test_support::Stored& row : rows)
          ASSERT_EQ(row.regular + "/" + row.overtime_periods, first) << row.name;
        // The next writer counts from 1 again, so the records go back to 0 hours and no range;
        // otherwise its first add would not give the state "1/1".
        ASSERT_TRUE(sheet.db.db_execute("update " + bracketed_identifier(kSheet) +
                                        " set [正班工时] = 0, [加班时间] = ''"));
        sheet.db.db_close();
      });
}

}  // namespace
}  // namespace vn
