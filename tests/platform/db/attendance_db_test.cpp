/*
 * Runs AttendanceDb against encrypted database files in temporary folders, from the text of a
 * connection to transactions and a process killed in mid-write. Most tests build on SheetTest,
 * whose SetUp makes a file, opens it and creates the empty sheet "s", so record numbers start at 1
 * in each of them. Statements go through db_execute, which answers with success or failure;
 * db_query gives a RecordSet handle that is moved and read by passing it back to the connection it
 * came from. The remaining tests open their own files, one of them written by the SQLCipher
 * command line tool, to check opening, refusal and replacement of connections.
 */
#include "platform/db/attendance_db.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/db/sqlite_file.h"
#include "sheets/database_file.h"
#include "support/sqlcipher_cli.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

using test_support::run_sqlcipher_cli;
using test_support::TempFolder;

// Mixes non-ASCII characters, a semicolon and both kinds of quote, which a password pasted
// unquoted into a statement would not survive.
const std::string kPassword = "考勤;'pw\"";

// An encrypted file made with the raw library, so that these tests need nothing but the
// connection itself.
void make_encrypted_file(const std::string& path, const std::string& password) {
  // A failed ASSERT leaves only this function; the calling test goes on and shows the failure
  // again when it opens the file.
  SqliteFile file = open_database_file(path, password, OpenMode::create);
  ASSERT_TRUE(file);
  // SQLite puts nothing on disk for a new database until something is written, and db_open refuses
  // a file of zero bytes.
  ASSERT_TRUE(exec_sql(file.get(), "PRAGMA user_version=1"));
}

std::string sheet_statement(const std::string& name) {
  return "create Table " + bracketed_identifier(name) + " ([ID] Counter PRIMARY KEY ," +
         std::string(kSheetColumnList) + ")";
}

// ID is left out so that the counter numbers the record. The thirteen values follow the order of
// record(); in a SELECT * each stands one place further on, so the name is field 2 and the hours
// are field 4.
const char* const kInsert =
    "INSERT INTO [s] ([姓名],[日期],[正班工时],[加班时长],[加班时间],[件数],[旷工天数],[迟到分钟],"
    "[请假时长],[请假时间],[年],[月],[日]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";

// All values are texts, numbers included, and the connection converts them. The two empty ones
// belong to text columns; an empty text in a number column is refused. Index 6 is [旷工天数], which
// the tests below overwrite.
std::vector<std::string> record(const std::string& name, const std::string& hours = "8") {
  return {name, "2018年11月3日", hours, "1", "", "0", "0.5", "3", "0", "", "2018", "11", "3"};
}

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to exist first, since db_open creates none.
    make_encrypted_file(path_, kPassword);
    ASSERT_TRUE(db_.db_open(path_, "", kPassword));
    ASSERT_TRUE(db_.db_execute(sheet_statement("s")));
  }

  int count(const std::string& where = "") {
    const RecordSet rs = db_.db_query("SELECT count(*) FROM [s]" + where);
    const int n = db_.field(rs, 1).to_int();
    return n;
  }

  // The order of these members matters: path_ is built from folder_, and destruction runs
  // backwards, so the connection goes before the folder that holds its file.
  TempFolder folder_;
  std::string path_ = folder_.file("sheet.kdb");
  AttendanceDb db_;
};

TEST(ConnectionText, FollowsTheDriverSyntax) {
  // The cases pin when a part appears and when it is quoted. DefaultDir is there only for a path
  // with a folder, UID and PWD only when not empty. A value with a semicolon or a leading quote of
  // either kind is put in double quotes with inner ones doubled, so "q" with its quotes becomes
  // """q""".
  struct Case {
    const char* path;
    const char* user;
    const char* password;
    const char* text;
  } const cases[] = {
      {"/data/lumosj.mdb", "", "",
       "ODBC;DBQ=/data/lumosj.mdb;DefaultDir=/data;Driver={Microsoft Access Driver (*.mdb)};"
       "FIL=MS Access;"},
      {"lumosj.mdb", "", "pw",
       "ODBC;DBQ=lumosj.mdb;Driver={Microsoft Access Driver (*.mdb)};FIL=MS Access;PWD=pw;"},
      {"/d/a.mdb", "admin", "a;b",
       "ODBC;DBQ=/d/a.mdb;DefaultDir=/d;Driver={Microsoft Access Driver (*.mdb)};FIL=MS Access;"
       "UID=admin;PWD=\"a;b\";"},
      {"/d;x/a.mdb", "", "\"q\"",
       "ODBC;DBQ=\"/d;x/a.mdb\";DefaultDir=\"/d;x\";Driver={Microsoft Access Driver (*.mdb)};"
       "FIL=MS Access;PWD=\"\"\"q\"\"\";"},
      {"a.mdb", "", "'x",
       "ODBC;DBQ=a.mdb;Driver={Microsoft Access Driver (*.mdb)};FIL=MS Access;PWD=\"'x\";"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(build_connection_text(c.path, c.user, c.password), c.text) << c.path;
}

TEST_F(SheetTest, NumberColumnsTakeNumbersOnly) {
  ASSERT_TRUE(db_.db_execute(kInsert, record("甲")));
  // The rows run in order on one record, so they cannot be shuffled: `stored` is the column's
  // value after the row, and a refused row repeats the last accepted one. After " 7.25 " the
  // refused "abc" still expects 7.25, and the refused empty month expects the 11 from record().
  struct Case {
    const char* column;
    const char* value;
    bool accepted;
    FieldKind kind;
    // A float32 column is read back widened to double, so "0.1" must be compared with 0.1f, which
    // differs from 0.1. 1234567.5 fits a float exactly and needs no cast.
    double stored;
  } const cases[] = {
      {"正班工时", "8.5", true, FieldKind::float64, 8.5},
      {"正班工时", "8", true, FieldKind::float64, 8},
      {"正班工时", " 7.25 ", true, FieldKind::float64, 7.25},
      {"正班工时", "abc", false, FieldKind::float64, 7.25},
      {"正班工时", "", false, FieldKind::float64, 7.25},
      {"正班工时", "8abc", false, FieldKind::float64, 7.25},
      {"旷工天数", "1234567.5", true, FieldKind::float32, 1234567.5},
      {"旷工天数", "0.1", true, FieldKind::float32, static_cast<double>(0.1f)},
      {"旷工天数", "x", false, FieldKind::float32, static_cast<double>(0.1f)},
      {"年", "2019", true, FieldKind::int32, 2019},
      {"年", "二〇一九", false, FieldKind::int32, 2019},
      {"月", "", false, FieldKind::int32, 11},
      // Beyond what the type holds: refused, not stored changed.
      {"年", "99999999999", false, FieldKind::int32, 2019},
      {"年", "-2147483648", true, FieldKind::int32, -2147483648.0},
      {"旷工天数", "1e39", false, FieldKind::float32, static_cast<double>(0.1f)},
      {"正班工时", "1e400", false, FieldKind::float64, 7.25},
      {"正班工时", "-1e308", true, FieldKind::float64, -1e308},
  };
  for (const Case& c : cases) {
    const std::string column = bracketed_identifier(c.column);
    EXPECT_EQ(db_.db_execute("UPDATE [s] SET " + column + "=? WHERE ID=1", {c.value}), c.accepted)
        << c.column << " <- " << c.value;
    // Read back after refusals too, to prove that a refused update changed nothing.
    const RecordSet rs = db_.db_query("SELECT " + column + " FROM [s] WHERE ID=1");
    const FieldValue v = db_.field(rs, 1);
    EXPECT_EQ(v.kind, c.kind) << c.column;
    EXPECT_EQ(v.number, c.stored) << c.column << " <- " << c.value;
  }
  // An insert is held to the same rule, and a refused one leaves no record behind.
  std::vector<std::string> bad = record("乙");
  bad[6] = "";
  EXPECT_FALSE(db_.db_execute(kInsert, bad));
  bad = record("乙", "eight");
  EXPECT_FALSE(db_.db_execute(kInsert, bad));
  EXPECT_EQ(count(), 1);
}

TEST_F(SheetTest, FieldsComeInTheirColumnsOwnType) {
  std::vector<std::string> values = record("张三");
  // Needs eight digits: a float holds it exactly, but the six significant digits of to_text()
  // shorten it to 1.23457e+06. The checks below tell the stored value from the shown one.
  values[6] = "1234567.5";
  ASSERT_TRUE(db_.db_execute(kInsert, values));
  ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {"李四"}));
  const RecordSet rs = db_.db_query("SELECT * FROM [s]");
  ASSERT_TRUE(rs);
  // The ID and the thirteen columns of the sheet.
  EXPECT_EQ(db_.field_count(rs), 14);
  EXPECT_EQ(db_.field(rs, 1).kind, FieldKind::int32);
  EXPECT_EQ(db_.field(rs, 1).to_int(), 1);
  EXPECT_EQ(db_.field(rs, 2).kind, FieldKind::text);
  EXPECT_EQ(db_.field(rs, "姓名").text, "张三");
  EXPECT_EQ(db_.field(rs, 3).text, "2018年11月3日");
  EXPECT_EQ(db_.field(rs, 4).kind, FieldKind::float64);
  const FieldValue absence = db_.field(rs, "旷工天数");
  EXPECT_EQ(absence.kind, FieldKind::float32);
  EXPECT_EQ(absence.to_float(), 1234567.5f);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.6g", absence.to_float());
  EXPECT_STREQ(shown, "1.23457e+06");
  EXPECT_EQ(absence.to_text(), "1.23457e+06");
  EXPECT_EQ(db_.field(rs, "年").kind, FieldKind::int32);
  EXPECT_EQ(db_.field(rs, "年").to_int(), 2018);
  // Names are matched exactly, case included; a missing field is empty.
  for (const FieldValue& missing :
       {db_.field(rs, "id"), db_.field(rs, "姓名 "), db_.field(rs, 0), db_.field(rs, 15)}) {
    // Positions count from 1, so 0 and 15 lie just outside the fourteen fields. The names fail on
    // case ("id") and on a trailing space.
    EXPECT_TRUE(missing.is_empty());
    EXPECT_EQ(missing.to_text(), "");
  }
  // The second record has no values but its name: NULL reads as empty.
  db_.move_next(rs);
  EXPECT_EQ(db_.field(rs, "ID").to_int(), 2);
  EXPECT_TRUE(db_.field(rs, 4).is_empty());
  EXPECT_TRUE(db_.field(rs, 6).is_empty());
}

TEST_F(SheetTest, TextColumnsKeepTheirLengthAndIgnoreAsciiCase) {
  EXPECT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {std::string(20, 'x')}));
  EXPECT_FALSE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {std::string(21, 'x')}));
  // The limit counts characters, not bytes: twenty of these take 60 bytes in UTF-8 and still fit.
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "张";
  EXPECT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {twenty}));
  EXPECT_FALSE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {twenty + "张"}));
  // Fifteen characters against a limit of fourteen; the next line has exactly fourteen. Record 2
  // is the one with twenty characters, and it must exist, or the update would touch no record and
  // have nothing to refuse.
  EXPECT_FALSE(db_.db_execute("UPDATE [s] SET [日期]=? WHERE ID=2", {"2018年11月13日0000"}));
  EXPECT_TRUE(db_.db_execute("UPDATE [s] SET [日期]=? WHERE ID=2", {"2018年11月13日000"}));
  ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {"abc"}));
  EXPECT_EQ(count(" WHERE 姓名='ABC'"), 1);
  EXPECT_EQ(count(" WHERE [姓名]='aBc'"), 1);
  const RecordSet rs = db_.db_query("SELECT [ID] FROM [s] WHERE 姓名 = ?", {"ABC"});
  // The number 3 also shows that the two refused inserts used up no number.
  EXPECT_EQ(db_.field(rs, 1).to_int(), 3);
}

TEST_F(SheetTest, CounterNumbersNewRecordsAndNeverReusesANumber) {
  for (const char* name : {"a", "b", "c"})
    ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {name}));
  // Deletes the highest number on purpose: a plain SQLite integer key would give 3 out again,
  // whereas the counter goes on to 4.
  ASSERT_TRUE(db_.db_execute("DELETE FROM [s] WHERE ID=3"));
  ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {"d"}));
  // A bare sheet name in place of a statement reads the whole sheet.
  const RecordSet rs = db_.db_query("s");
  db_.move_last(rs);
  EXPECT_EQ(db_.field(rs, 1).to_int(), 4);
  EXPECT_EQ(db_.field(rs, 2).text, "d");
}

// Queries that ask for no order get the records in the order they were added, whatever they
// read; a condition on the name finds its records in that order too.
TEST_F(SheetTest, UnorderedQueriesKeepTheRecordOrder) {
  // Chosen to expose sorting: a repeated name, two that differ only in case, an empty one, and
  // none in alphabetical order. The record added after them has no name at all and reads as ""
  // too.
  const std::vector<std::string> names = {"王五", "b", "张三", "A", "王五", "", "a"};
  for (const std::string& name : names)
    ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {name}));
  ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([年]) VALUES (?)", {"2018"}));
  const auto read = [&](const std::string& sql, const std::vector<std::string>& params,
                        int position) {
    std::vector<std::string> values;
    const RecordSet rs = db_.db_query(sql, params);
    // Starts without move_first(), as a new record set already stands on its first record.
    for (; !db_.at_end(rs); db_.move_next(rs)) values.push_back(db_.field(rs, position).to_text());
    return values;
  };
  std::vector<std::string> all = names;
  all.push_back("");
  // Name and number are both held in the name index, and SQLite may answer such a query from an
  // index alone, which would give the records in name order.
  EXPECT_EQ(read("select [姓名] from [s]", {}, 1), all);
  EXPECT_EQ(read("select [ID],[姓名] from [s]", {}, 2), all);
  // "A" is record 4 and "a" record 7; both match because names compare without ASCII case.
  EXPECT_EQ(read("select [姓名],[ID] from [s] where [姓名] = ?", {"a"}, 2),
            (std::vector<std::string>{"4", "7"}));
  EXPECT_EQ(read("select [ID] from [s] where [姓名] = ? and [年] is null", {"王五"}, 1),
            (std::vector<std::string>{"1", "5"}));
}

TEST_F(SheetTest, RecordSetsMoveBothWays) {
  for (const char* name : {"a", "b", "c"})
    ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {name}));
  const RecordSet rs = db_.db_query("SELECT [姓名] FROM [s]");
  ASSERT_TRUE(rs);
  EXPECT_FALSE(db_.at_end(rs));
  EXPECT_FALSE(db_.before_start(rs));
  std::string forward, backward;
  for (db_.move_first(rs); !db_.at_end(rs); db_.move_next(rs)) forward += db_.field(rs, 1).text;
  // The loop has left the set past its last record, where fields read as empty. move_last() below
  // brings it back from there.
  EXPECT_TRUE(db_.field(rs, 1).is_empty());
  for (db_.move_last(rs); !db_.before_start(rs); db_.move_previous(rs))
    backward += db_.field(rs, 1).text;
  EXPECT_EQ(forward, "abc");
  EXPECT_EQ(backward, "cba");

  const RecordSet none = db_.db_query("SELECT * FROM [s] WHERE ID=99");
  ASSERT_TRUE(none);
  // A set without records is valid, yet at its end and before its start at once, so a loop in
  // either direction runs zero times.
  EXPECT_TRUE(db_.at_end(none));
  EXPECT_TRUE(db_.before_start(none));
  db_.move_last(none);
  EXPECT_TRUE(db_.field(none, 1).is_empty());

  // Handles that stand for nothing read as an empty record set: a failed query, a set of
  // another connection (whose numbers this one also gives out), a closed set.
  const RecordSet failed = db_.db_query("SELECT * FROM [missing]");
  EXPECT_FALSE(failed);
  AttendanceDb other;
  // A second connection to the same file, open beside db_.
  ASSERT_TRUE(other.db_open(path_, "", kPassword));
  const RecordSet foreign = other.db_query("SELECT [ID] FROM [s] WHERE ID=3");
  EXPECT_EQ(other.field(foreign, 1).to_int(), 3);
  RecordSet closed = db_.db_query("s");
  closed.close();
  const RecordSet* const nothing[] = {&failed, &foreign, &closed};
  for (const RecordSet* h : nothing) {
    EXPECT_TRUE(db_.at_end(*h));
    EXPECT_TRUE(db_.before_start(*h));
    EXPECT_TRUE(db_.field(*h, 1).is_empty());
    EXPECT_EQ(db_.record_count(*h), 0);
  }

  // A set closes once, when the handle that holds it last goes out of scope or is replaced.
  const std::size_t open = db_.open_record_sets();
  // The two are `rs` and `none`: the failed query opened nothing, `foreign` is counted by the
  // other connection, and `closed` is gone.
  EXPECT_EQ(open, 2u);
  {
    RecordSet a = db_.db_query("s");
    RecordSet b = std::move(a);
    // Moving hands the set over and leaves the source empty, so one set is open here and not two.
    EXPECT_FALSE(a);
    EXPECT_EQ(db_.field(b, 2).text, "a");
    a = db_.db_query("SELECT [姓名] FROM [s] WHERE ID=2");
    EXPECT_EQ(db_.open_record_sets(), open + 2);
    // Replacing the handle closes the set of the ID=2 query that `a` held, and the whole sheet
    // moves in from `b`. That is why the count drops by one and field 2 is the name again.
    a = std::move(b);
    EXPECT_EQ(db_.open_record_sets(), open + 1);
    EXPECT_EQ(db_.field(a, 2).text, "a");
  }
  EXPECT_EQ(db_.open_record_sets(), open);
  // The temporary handle lives until the end of the statement, long enough for the field to be
  // read; the count below shows that its set is then closed.
  EXPECT_EQ(db_.field(db_.db_query("s"), 2).text, "a");
  EXPECT_EQ(db_.open_record_sets(), open);

  db_.close_all_record_sets();
  EXPECT_EQ(db_.open_record_sets(), 0u);
  // The handle outlives its set and reads as empty instead of failing.
  EXPECT_TRUE(db_.at_end(rs));
  RecordSet after_close = db_.db_query("s");
  db_.db_close();
  EXPECT_TRUE(db_.at_end(after_close));
  EXPECT_TRUE(db_.before_start(after_close));
  EXPECT_FALSE(db_.db_query("s"));
  EXPECT_FALSE(db_.db_execute("DELETE FROM [s]"));
  // A handle of the closed connection cannot close a set of the reopened one.
  ASSERT_TRUE(db_.db_open(path_, "", kPassword));
  const RecordSet fresh = db_.db_query("s");
  after_close.close();
  EXPECT_EQ(db_.field(fresh, 2).text, "a");
}

TEST_F(SheetTest, LargeRecordSetsReadBackWhole) {
  constexpr int kRows = 3000;
  // One transaction for all inserts, as each would otherwise be committed to disk by itself.
  ASSERT_TRUE(db_.db_execute("BEGIN"));
  for (int i = 1; i <= kRows; ++i)
    ASSERT_TRUE(db_.db_execute(kInsert, record("工" + std::to_string(i), std::to_string(i))));
  ASSERT_TRUE(db_.db_execute("COMMIT"));
  const RecordSet rs = db_.db_query("s");
  int expected = kRows;
  // Walks from the last record back, so `expected` falls from 3000 in step with the numbers.
  // Reaching 0 afterwards proves that no record was left out.
  for (db_.move_last(rs); !db_.before_start(rs); db_.move_previous(rs), --expected) {
    ASSERT_EQ(db_.field(rs, 1).to_int(), expected);
    ASSERT_EQ(db_.field(rs, 2).text, "工" + std::to_string(expected));
    ASSERT_EQ(db_.field(rs, 4).number, expected);
  }
  EXPECT_EQ(expected, 0);
  // A text longer than the blocks records are kept in, and expressions in their own kinds.
  const std::string long_text(100000, 'z');
  const RecordSet expr = db_.db_query("SELECT ?, 2147483648, 7, 1.5, NULL", {long_text});
  EXPECT_EQ(db_.field(expr, 1).text, long_text);
  // 2147483648 is one more than a 32-bit integer holds, so it comes as a float64, while 7 stays an
  // int32.
  EXPECT_EQ(db_.field(expr, 2).kind, FieldKind::float64);
  EXPECT_EQ(db_.field(expr, 3).kind, FieldKind::int32);
  EXPECT_EQ(db_.field(expr, 4).kind, FieldKind::float64);
  EXPECT_TRUE(db_.field(expr, 5).is_empty());
}

TEST_F(SheetTest, TwoThreadsShareTheConnection) {
  auto work = [this](const std::string& who) {
    // Each thread reads back only names with its own prefix, so the result does not depend on how
    // the two interleave.
    for (int i = 0; i < 100; ++i) {
      EXPECT_TRUE(db_.db_execute(kInsert, record(who + std::to_string(i))));
      const RecordSet rs =
          db_.db_query("SELECT * FROM [s] WHERE 姓名 = ?", {who + std::to_string(i)});
      EXPECT_EQ(db_.field(rs, 2).text, who + std::to_string(i));
    }
  };
  std::thread other(work, "乙");
  work("甲");
  // Must come before the count, which would otherwise miss records still to be written; destroying
  // a thread that was not joined would also end the process.
  other.join();
  EXPECT_EQ(count(), 200);
}

TEST_F(SheetTest, StatementsThatCannotRunFail) {
  ASSERT_TRUE(db_.db_execute(kInsert, record("a")));
  // Blank statements, too few and too many values, two statements in one, unknown names and a
  // sheet with other columns than the layer's. Where the text holds a DELETE that could have run,
  // the count at the end shows that it did not.
  const struct {
    const char* sql;
    std::vector<std::string> params;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"DELETE FROM [s] WHERE ID=?", {}},
      {"DELETE FROM [s] WHERE ID=?", {"1", "2"}},
      {"DELETE FROM [s]; DROP TABLE [s]", {}},
      {"UPDATE [s] SET [没有]=1", {}},
      {"DELETE FROM [s] WHERE ID=abc", {}},
      {"create Table [s] ([ID] Counter PRIMARY KEY ,[a] DOUBLE)", {}},
  };
  for (const auto& c : cases) EXPECT_FALSE(db_.db_execute(c.sql, c.params)) << c.sql;
  EXPECT_FALSE(db_.db_query(""));
  // db_query only reads: a statement that changes records is refused and not carried out.
  EXPECT_FALSE(db_.db_query("DELETE FROM [s]"));
  EXPECT_EQ(count(), 1);
}

TEST_F(SheetTest, NamesWithBracketsAndQuotes) {
  // Holds the closing bracket, the backtick and the single quote, each of which ends some form of
  // quoted name or text in SQL.
  const std::string name = "a]b`c'd";
  ASSERT_TRUE(db_.db_execute(sheet_statement(name)));
  ASSERT_TRUE(db_.db_execute("INSERT INTO " + bracketed_identifier(name) +
                             " ([姓名],[年]) VALUES (" + quoted_literal("O'Neil") + ", 2018)"));
  const RecordSet rs = db_.db_query(bracketed_identifier(name));
  EXPECT_EQ(db_.field(rs, 2).text, "O'Neil");
  // The refusal shows that the number rule holds for a sheet with such a name as well.
  EXPECT_FALSE(db_.db_execute("UPDATE " + bracketed_identifier(name) + " SET [年]=? ", {"x"}));
}

TEST_F(SheetTest, TheLayersOwnObjectsTakeNoNameASheetCan) {
  std::vector<std::string> objects;
  // The sheets themselves are left out, which leaves what the layer adds beside them.
  const RecordSet rs = db_.db_query("SELECT name FROM sqlite_master WHERE type <> 'table'");
  for (; !db_.at_end(rs); db_.move_next(rs)) objects.push_back(db_.field(rs, 1).text);
  ASSERT_EQ(objects.size(), 3u) << "two triggers and the name index";
  // The spellings in mixed case, like "OLD_index" below for old_index, show that names are
  // compared without ASCII case.
  std::vector<std::string> refused = {"sqlite_x", "SQLite_表", "VN!x"};
  for (const std::string& name : objects) {
    EXPECT_EQ(name.rfind(kLayerObjectPrefix, 0), 0u) << name;
    refused.push_back(name);
  }
  // An index of the file holds its name: one from a file written before the prefix.
  ASSERT_TRUE(db_.db_execute("CREATE INDEX [old_index] ON [s] ([年])"));
  refused.push_back("OLD_index");
  for (const std::string& name : refused) {
    // The question and the attempt have to agree: a name reported as unavailable must also fail
    // when a sheet is created with it.
    EXPECT_TRUE(db_.table_name_unavailable(name)) << name;
    EXPECT_FALSE(db_.db_execute(sheet_statement(name))) << name;
  }
  // The names the layer gave its objects before, and other plain names, are sheets as any.
  for (const std::string name : {"vn_name_index_s", "vn_numbers_INSERT_s", "vn", "!vn!", "表"}) {
    EXPECT_FALSE(db_.table_name_unavailable(name)) << name;
    EXPECT_TRUE(db_.db_execute(sheet_statement(name))) << name;
  }
}

// A sheet that another SQLCipher tool made with the same columns, plain types and no triggers,
// holding a text that tool let into a number column.
TEST(ForeignSheet, OpenedItKeepsTheRulesOfTheLayer) {
  TempFolder folder;
  const std::string path = folder.file("other.mdb");
  const std::string script = folder.file("script.sql");
  // SQLite lets a text that is no number stay in a DOUBLE column, which is how 'many' gets into
  // [件数]. The second table has a name column but not the rest of a sheet.
  const auto made = run_sqlcipher_cli(
      path,
      "PRAGMA key='pw';\n"
      "CREATE TABLE s (ID INTEGER PRIMARY KEY, 姓名 VARCHAR(20), 日期 VARCHAR(14), "
      "正班工时 DOUBLE, 加班时长 DOUBLE, 加班时间 VARCHAR(100), 件数 DOUBLE, 旷工天数 REAL, "
      "迟到分钟 REAL, 请假时长 REAL, 请假时间 VARCHAR(100), 年 INTEGER, 月 INTEGER, 日 INTEGER);\n"
      "INSERT INTO s (姓名, 正班工时, 件数, 年) VALUES ('tom', 8, 'many', 2018);\n"
      "CREATE TABLE 名单 (姓名 TEXT);\n",
      script);
  ASSERT_EQ(made.exit_code, 0) << made.output;

  AttendanceDb db;
  ASSERT_TRUE(db.db_open(path, "", "pw"));
  const std::string update = "UPDATE [s] SET ";
  // The cases run in order on record 1, and the accepted values stay: the reads below expect 7.5,
  // the fourteen-character date and "Tom". Refused inserts must leave no second record.
  const struct {
    const char* what;
    std::string sql;
    std::string value;
    bool accepted;
  } cases[] = {
      {"letters in a number column", update + "[正班工时]=? WHERE ID=1", "abc", false},
      {"an empty text in a number column", update + "[年]=? WHERE ID=1", "", false},
      {"more than the type holds", update + "[年]=? WHERE ID=1", "99999999999", false},
      {"a numeric text", update + "[正班工时]=? WHERE ID=1", " 7.5 ", true},
      {"a date too long", update + "[日期]=? WHERE ID=1", "2018年11月13日0000", false},
      {"a date that fits", update + "[日期]=? WHERE ID=1", "2018年11月13日000", true},
      {"a name too long", update + "[姓名]=? WHERE ID=1", std::string(21, 'x'), false},
      // The text the other tool stored does not block edits of the rest of its record.
      {"a name that fits", update + "[姓名]=? WHERE ID=1", "Tom", true},
      {"a new record with letters", "INSERT INTO [s] ([旷工天数]) VALUES (?)", "x", false},
      {"a new record with an empty number", "INSERT INTO [s] ([月]) VALUES (?)", "", false},
      {"a new record with a long name", "INSERT INTO [s] ([姓名]) VALUES (?)", std::string(21, 'y'),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(db.db_execute(c.sql, {c.value}), c.accepted) << c.what;
  RecordSet rs = db.db_query("SELECT [姓名],[日期],[正班工时],[件数],[年] FROM [s]");
  EXPECT_EQ(db.field(rs, 1).text, "Tom");
  EXPECT_EQ(db.field(rs, 2).text, "2018年11月13日000");
  EXPECT_EQ(db.field(rs, 3).number, 7.5);
  EXPECT_EQ(db.field(rs, 4).text, "many") << "what was stored stays";
  EXPECT_EQ(db.field(rs, 5).to_int(), 2018);
  db.move_next(rs);
  EXPECT_TRUE(db.at_end(rs)) << "no refused record was added";

  // Texts compare without ASCII case, bound or written in the statement.
  for (const std::string sql :
       {"SELECT [ID] FROM [s] WHERE [姓名]=?", "SELECT [ID] FROM [s] WHERE [姓名]='TOM'",
        "SELECT [ID] FROM [s] WHERE [日期] LIKE '%000' AND ? = [姓名]"}) {
    // A value goes along only when the statement has a place for it, since a surplus one makes the
    // query fail.
    rs = db.db_query(sql, sql.find('?') == std::string::npos ? std::vector<std::string>{}
                                                             : std::vector<std::string>{"tOM"});
    EXPECT_EQ(db.field(rs, 1).to_int(), 1) << sql;
  }

  // The rules are in the file: the other tool is held to them too, and opening the file again
  // adds nothing.
  const auto refused =
      run_sqlcipher_cli(path, "PRAGMA key='pw';\nUPDATE s SET 件数='x';\n", script);
  EXPECT_NE(refused.exit_code, 0) << refused.output;
  const std::string objects = "SELECT count(*) FROM sqlite_master WHERE type <> 'table'";
  rs = db.db_query(objects);
  const int added = db.field(rs, 1).to_int();
  EXPECT_EQ(added, 4) << "two triggers and the name index of s, the name index of 名单";
  // Opens the file a second time over the first connection; the count of objects must not grow.
  ASSERT_TRUE(db.db_open(path, "", "pw"));
  rs = db.db_query(objects);
  EXPECT_EQ(db.field(rs, 1).to_int(), added);
}

TEST(AttendanceDbOpen, RefusesWrongKeysAndKeepsThePreviousConnection) {
  TempFolder folder;
  const std::string first = folder.file("first.kdb");
  const std::string second = folder.file("second.kdb");
  const std::string plain = folder.file("plain.kdb");
  const std::string junk = folder.file("junk.kdb");
  make_encrypted_file(first, "one");
  make_encrypted_file(second, "two");
  // An empty password gives a file that opens without one, so a password given for it counts as
  // wrong.
  make_encrypted_file(plain, "");
  // The unnamed stream is destroyed at the end of the statement, which writes the file out before
  // it is opened.
  std::ofstream(junk) << std::string(4096, 'x');
  const std::string empty = folder.file("empty.kdb");
  std::ofstream(empty).close();

  AttendanceDb db;
  ASSERT_TRUE(db.db_open(first, "", "one"));
  ASSERT_TRUE(db.db_execute(sheet_statement("s")));
  ASSERT_TRUE(db.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {"kept"}));
  // Kept open through all failures below, to show that a refused open leaves the old connection's
  // record sets alone and not just its path.
  const RecordSet open_set = db.db_query("s");

  const struct {
    std::string path;
    std::string password;
  } failures[] = {
      {second, "one"},
      {second, ""},
      {second, "TWO"},
      {plain, "one"},
      {junk, ""},
      {junk, "one"},
      {empty, ""},
      {empty, "one"},
      {folder.path(), ""},
      {folder.file("missing.kdb"), ""},
      {"", ""},
  };
  for (const auto& f : failures) {
    EXPECT_FALSE(db.db_open(f.path, "", f.password)) << f.path;
    EXPECT_EQ(db.open_path(), first);
    EXPECT_EQ(db.field(open_set, 2).text, "kept");
  }
  // SQLite by itself would create a missing file and take an empty one for a new database. These
  // two checks prove that the refused attempts did neither.
  EXPECT_FALSE(std::filesystem::exists(folder.file("missing.kdb")));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
  EXPECT_TRUE(db.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {"still"}));

  // A successful open replaces the connection and ends its record sets.
  ASSERT_TRUE(db.db_open(plain, "", ""));
  EXPECT_TRUE(db.at_end(open_set));
  // The new file opened well but has no sheet "s", so this query has nothing to read.
  EXPECT_FALSE(db.db_query("s"));
  ASSERT_TRUE(db.db_open(second, "ignored user", "two"));
  EXPECT_EQ(db.open_path(), second);
}

TEST_F(SheetTest, ATransactionIsStoredWholeOrNotAtAll) {
  const std::string insert = "INSERT INTO [s] ([姓名],[正班工时]) VALUES (?,?)";
  {
    DbTransaction rolled_back(db_);
    ASSERT_TRUE(rolled_back.active());
    EXPECT_FALSE(db_.begin_transaction()) << "one at a time";
    EXPECT_TRUE(db_.db_execute(insert, {"甲", "1"}));
    // Only the refused statement is undone; the transaction stays open with the first record in
    // it, as the count shows.
    EXPECT_FALSE(db_.db_execute(insert, {"乙", "x"})) << "a refused statement keeps the rest";
    EXPECT_EQ(count(), 1);
  }  // not committed
  // Leaving the scope without commit() took the insert back.
  EXPECT_EQ(count(), 0);
  {
    DbTransaction committed(db_);
    EXPECT_TRUE(db_.db_execute(insert, {"甲", "1"}));
    EXPECT_TRUE(db_.db_execute(insert, {"乙", "2"}));
    EXPECT_TRUE(committed.commit());
    // A transaction commits once; a second call reports failure, and the records stay.
    EXPECT_FALSE(committed.commit());
  }
  EXPECT_EQ(count(), 2);
  // Opening a file drops what the connection had not committed.
  ASSERT_TRUE(db_.begin_transaction());
  EXPECT_TRUE(db_.db_execute("DELETE FROM [s]"));
  ASSERT_TRUE(db_.db_open(path_, "", kPassword));
  EXPECT_EQ(count(), 2);
  db_.db_close();
  DbTransaction closed(db_);
  // Without a connection there is nothing to begin, so the object is inactive and its commit
  // fails.
  EXPECT_FALSE(closed.active());
  EXPECT_FALSE(closed.commit());
}

// The child writes record after record, each its own autocommit statement, and a rewrite of
// every record in between, reporting each success; it is killed at some point of that.
[[noreturn]] void write_until_killed(const std::string& path, int report_fd) {
  AttendanceDb db;
  // _exit leaves at once, without running the exit handlers or flushing the buffers copied from
  // the parent by fork. The codes 2 to 5 tell which step failed, and the parent prints them.
  if (!db.db_open(path, "", kPassword)) _exit(2);
  for (int i = 1;; ++i) {
    if (!db.db_execute("INSERT INTO [s] ([姓名],[正班工时]) VALUES (?,?)",
                       {"工人" + std::to_string(i), std::to_string(i)}))
      _exit(3);
    // Every 50th record, all records get a 90-character text, so that a kill can also land in a
    // larger write. The letter changes each time: at i = 50 it is 'a' + 24, which is 'y'.
    if (i % 50 == 0 && !db.db_execute("UPDATE [s] SET [加班时间]=? ",
                                      {std::string(90, static_cast<char>('a' + i % 26))}))
      _exit(4);
    const std::string line = std::to_string(i) + "\n";
    // Sent only after the insert succeeded. In the other order the parent could expect a record
    // that was not stored yet.
    if (write(report_fd, line.data(), line.size()) < 0) _exit(5);
  }
}

TEST_F(SheetTest, SurvivesBeingKilledWhileWriting) {
  // An SQLite connection must not be carried across fork, so it is closed before each child
  // starts.
  db_.db_close();
  for (const int kill_after : {1, 137, 400}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      write_until_killed(path_, fds[1]);
    }
    // While the parent held this end open, fgets below would see no end of file and wait forever
    // if the child stopped early.
    close(fds[1]);
    FILE* reports = fdopen(fds[0], "r");
    int reported = 0;
    char line[64];
    // The child may be well ahead of what has been read here, so `reported` is only a lower bound.
    // For that reason the check below looks for that one record and does not compare totals.
    while (reported < kill_after && std::fgets(line, sizeof line, reports) != nullptr)
      reported = std::atoi(line);
    kill(child, SIGKILL);
    int status = 0;
    // Collects the child before the file is opened again. Had it ended through one of its own exit
    // codes, the assertion below would stop the test.
    waitpid(child, &status, 0);
    std::fclose(reports);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << WEXITSTATUS(status);

    ASSERT_TRUE(db_.db_open(path_, "", kPassword));
    const RecordSet check = db_.db_query("PRAGMA integrity_check");
    EXPECT_EQ(db_.field(check, 1).text, "ok");
    // Every statement the child saw succeed is there.
    const RecordSet last = db_.db_query("SELECT count(*) FROM [s] WHERE [姓名] = ?",
                                        {"工人" + std::to_string(reported)});
    EXPECT_EQ(db_.field(last, 1).to_int(), 1) << "record " << reported;
    // Each round numbers its names from 1 again; with the old records left in place, the count of
    // a name could be 2.
    EXPECT_TRUE(db_.db_execute("DELETE FROM [s]"));
    db_.db_close();
  }
}

}  // namespace
}  // namespace vn
