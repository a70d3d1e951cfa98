/*
 * Creates, lists, re-keys and looks up encrypted database files in a temporary folder, then checks
 * each outcome by other means: a fresh listing, the raw bytes, the sqlcipher command-line tool or
 * a reopened connection. The fixture builds its files through create_database_table and reads them
 * back through list_catalog_tables. One AttendanceDb is shared within a test, and the re-keying
 * tests close it after their own reads and writes, before set_database_password runs. The crash
 * test repeats re-keying in rounds and carries the password that opened the file over into the
 * next round.
 */
#include "sheets/database_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/db/attendance_db.h"
#include "platform/files/temporary_files.h"
#include "settings/remembered_passwords.h"
#include "support/crash_rounds.h"
#include "support/folder_sync_probe.h"
#include "support/sqlcipher_cli.h"
#include "support/temp_folder.h"

namespace vn {
namespace {

using test_support::read_bytes;
using test_support::run_sqlcipher_cli;
using test_support::TempFolder;

class DatabaseFileTest : public ::testing::Test {
 protected:
  // A file with the given sheets, made through the program's own routine.
  void make_database(const std::string& path, const std::string& password,
                     const std::vector<std::string>& sheets) {
    // The first call has to make the file, so the flag starts false; from the second sheet on it
    // is true and a table is added to the file already there. With no sheets no file is made.
    bool exists = false;
    for (const std::string& sheet : sheets) {
      // A fatal failure returns from this helper but not from the test that called it, which goes
      // on with the sheets made so far.
      ASSERT_TRUE(create_database_table(db_, path, sheet, kSheetColumnList, password, exists))
          << sheet;
      exists = true;
    }
  }

  std::vector<std::string> catalog(const std::string& path, const std::string& password) {
    // Filled beforehand so that a listing which leaves its output untouched shows up in the
    // caller's comparison. The call returns true even for a wrong key or a missing file and
    // reports both as an empty list.
    std::vector<std::string> tables{"stale"};
    EXPECT_TRUE(list_catalog_tables(path, tables, password));
    return tables;
  }

  // Members are destroyed in reverse order, so the connection goes before the folder that holds
  // its file.
  TempFolder folder_;
  AttendanceDb db_;
};

// The cut is at the last dot of the file name, so "a.b.kdb" gives "a.b". A name without a dot
// gives an empty base, not the whole name, and a dot in a folder name does not count. A backslash
// is an ordinary character here.
TEST(DatabaseBaseName, TakesTheFileNameWithoutItsExtension) {
  const struct {
    const char* path;
    const char* base;
  } cases[] = {
      {"/home/u/考勤/lumosj.mdb", "lumosj"},
      {"lumosj.mdb", "lumosj"},
      {"a.b.kdb", "a.b"},
      {"/home/u/my.data/lumosj", ""},
      {"/home/u/lumosj", ""},
      {"/home/u/.mdb", ""},
      {"/home/u/lumosj.", "lumosj"},
      {"dir\\lumosj.mdb", "dir\\lumosj"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(database_base_name(c.path), c.base) << c.path;
}

TEST_F(DatabaseFileTest, CatalogListsUserTablesInCreationOrder) {
  const std::string path = folder_.file("lumosj.kdb");
  // Of the names that resemble system tables, the catalog drops MSysObjects and keeps "msysnotes",
  // "MSYS" and "MSy", so letter case matters.
  make_database(path, "pw", {"十一月", "MSysObjects", "msysnotes", "MSYS", "MSy", "管理员", "A"});
  EXPECT_EQ(catalog(path, "pw"),
            (std::vector<std::string>{"十一月", "msysnotes", "MSYS", "MSy", "管理员", "A"}));
  std::vector<std::string> schema;
  EXPECT_TRUE(list_schema_tables(path, "pw", schema));
  // The schema listing filters nothing: all seven tables are there, against six in the catalog.
  EXPECT_EQ(schema.size(), 7u);

  // Wrong keys and missing files list nothing, and listing never makes a file.
  const std::string missing = folder_.file("missing.kdb");
  // The first key differs from the right one in letter case alone; the second is no key at all on
  // a file that has one.
  for (const auto& [file, password] : std::vector<std::pair<std::string, std::string>>{
           {path, "PW"}, {path, ""}, {missing, ""}, {missing, "pw"}}) {
    EXPECT_TRUE(catalog(file, password).empty()) << file << " " << password;
    schema = {"stale"};
    EXPECT_FALSE(list_schema_tables(file, password, schema));
    EXPECT_TRUE(schema.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// The last argument is the caller's claim that the file exists. The cases set it against the truth
// both ways, because the clean-up after a failure must go by what the call itself made.
TEST_F(DatabaseFileTest, CreatingASheetDeletesOnlyAFileItMade) {
  const std::string path = folder_.file("new.kdb");
  // A statement that fails on a file this call made: the file goes again.
  EXPECT_FALSE(create_database_table(db_, path, "s", "[a] NOSUCH(", "pw", false));
  EXPECT_FALSE(std::filesystem::exists(path));
  // The flag says the file exists, but it does not: nothing is made.
  EXPECT_FALSE(create_database_table(db_, path, "s", kSheetColumnList, "pw", true));
  EXPECT_FALSE(std::filesystem::exists(path));

  make_database(path, "pw", {"一月"});
  // Comparing the whole file also catches a failed attempt that changed bytes without changing the
  // list of tables.
  const std::string before = read_bytes(path);
  // A second sheet of the same name, a bad column list, a wrong password: the file stays.
  EXPECT_FALSE(create_database_table(db_, path, "一月", kSheetColumnList, "pw", true));
  EXPECT_FALSE(create_database_table(db_, path, "二月", "[a] NOSUCH(", "pw", true));
  EXPECT_FALSE(create_database_table(db_, path, "二月", kSheetColumnList, "wrong", true));
  // The flag is not set but the file is there: it is not replaced, and not deleted on failure.
  EXPECT_FALSE(create_database_table(db_, path, "一月", kSheetColumnList, "pw", false));
  EXPECT_EQ(read_bytes(path), before);
  EXPECT_EQ(catalog(path, "pw"), std::vector<std::string>{"一月"});
  EXPECT_FALSE(db_.is_open());
}

TEST_F(DatabaseFileTest, AFileThatDoesNotOpenNeverGetsTheTableOfTheOpenDatabase) {
  const std::string open = folder_.file("open.kdb");
  const std::string other = folder_.file("other.kdb");
  make_database(open, "a", {"s"});
  make_database(other, "b", {"t"});
  ASSERT_TRUE(db_.db_open(open, "", "a"));
  // Key "a" fits the database that is open but not this file. If the failed open went unnoticed,
  // table "x" would be made through the connection still held, in open.kdb.
  EXPECT_FALSE(create_database_table(db_, other, "x", kSheetColumnList, "a", true));
  EXPECT_EQ(catalog(open, "a"), std::vector<std::string>{"s"});
  EXPECT_EQ(catalog(other, "b"), std::vector<std::string>{"t"});
}

TEST_F(DatabaseFileTest, TheCommandLineToolOpensTheFileWithItsKeyOnly) {
  const std::string path = folder_.file("cli.kdb");
  make_database(path, "口令'1", {"s"});
  ASSERT_TRUE(db_.db_open(path, "", "口令'1"));
  ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名],[正班工时]) VALUES (?,?)", {"张三", "8"}));
  db_.db_close();
  const std::string script = folder_.file("script.sql");

  // The quote in the key is doubled inside the SQL literal. The hours went in as the text "8" and
  // come out as 8.0, and the count of 1 comes from 李四's '7.5' matching the number 7.5, since no
  // name is 'LISI'.
  const auto with_key =
      run_sqlcipher_cli(path,
                        "PRAGMA key='口令''1';\nSELECT 姓名, 正班工时 FROM s;\n"
                        "INSERT INTO s(姓名, 正班工时) VALUES ('李四', '7.5');\n"
                        "SELECT count(*) FROM s WHERE 姓名 = 'LISI' OR 正班工时 = 7.5;\n",
                        script);
  EXPECT_EQ(with_key.exit_code, 0) << with_key.output;
  EXPECT_EQ(with_key.output, "张三|8.0\n1\n");
  // Text in a number column is refused here too, without the program running, so the rule is kept
  // in the file itself.
  const auto refused =
      run_sqlcipher_cli(path, "PRAGMA key='口令''1';\nUPDATE s SET 正班工时='x';\n", script);
  EXPECT_NE(refused.exit_code, 0) << refused.output;
  // One script gives no key, the other a key cut off before its quote.
  for (const char* script_text :
       {"SELECT count(*) FROM s;\n", "PRAGMA key='口令';\nSELECT count(*) FROM s;\n"}) {
    const auto without = run_sqlcipher_cli(path, script_text, script);
    EXPECT_NE(without.exit_code, 0) << without.output;
    EXPECT_EQ(without.output.find("张三"), std::string::npos);
  }
  EXPECT_EQ(read_bytes(path).find("张三"), std::string::npos);
}

TEST_F(DatabaseFileTest, SettingThePasswordKeepsTheRecords) {
  const std::string path = folder_.file("rekey.kdb");
  make_database(path, "", {"s"});
  ASSERT_TRUE(db_.db_open(path, "", ""));
  for (const char* name : {"a", "b", "c"})
    ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {name}));
  // The highest ID left is 2 while the counter stands at 3. The first record after a re-key must
  // therefore get ID 4; a copy that lost the counter would hand out 3 again.
  ASSERT_TRUE(db_.db_execute("DELETE FROM [s] WHERE ID=3"));
  db_.db_close();

  // Neighbouring entries form the steps: from no password to one, to another full of quoting
  // characters, back to none, and to one again.
  const std::vector<std::string> passwords = {"", "one", "two;\"]", "", "three"};
  for (std::size_t i = 1; i < passwords.size(); ++i) {
    const std::string& old_password = passwords[i - 1];
    const std::string& new_password = passwords[i];
    // The old password given is wrong, so this must fail; the next call then shows that the file
    // still opens with its real one.
    EXPECT_FALSE(set_database_password(path, new_password + "x", "zz"));
    ASSERT_TRUE(set_database_password(path, old_password, new_password)) << new_password;
    EXPECT_FALSE(db_.db_open(path, "", old_password)) << old_password;
    ASSERT_TRUE(db_.db_open(path, "", new_password)) << new_password;
    // Records, the counter and the number rule come along.
    ASSERT_TRUE(db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {"n" + std::to_string(i)}));
    EXPECT_FALSE(db_.db_execute("UPDATE [s] SET [年]=?", {"x"}));
    const RecordSet rs = db_.db_query("s");
    db_.move_last(rs);
    EXPECT_EQ(db_.field(rs, "ID").to_int(), static_cast<int>(i) + 3);
    db_.move_first(rs);
    EXPECT_EQ(db_.field(rs, "姓名").text, "a");
    db_.db_close();
  }
  EXPECT_EQ(catalog(path, "three"), std::vector<std::string>{"s"});
}

// A new password that was reported set survives a power cut: the keyed copy's folder entry
// is synced after it was renamed over the file.
TEST_F(DatabaseFileTest, SettingThePasswordSyncsTheFolderAfterTheRename) {
  const std::string path = folder_.file("rekey.kdb");
  make_database(path, "old", {"s"});
  // Syncs noted while the file was made are dropped, leaving those of the re-key to be judged.
  test_support::clear_folder_syncs();
  ASSERT_TRUE(set_database_password(path, "old", "new"));
  EXPECT_TRUE(test_support::folder_synced_holding(folder_.path(), "rekey.kdb"));
}

TEST_F(DatabaseFileTest, ARekeyKilledAtAnyMomentLeavesOnePasswordOpeningEveryRecord) {
  test_support::CheapKeyDerivation cheap_keys;
  const std::string path = folder_.file("rekey.kdb");
  make_database(path, "旧", {"s"});
  ASSERT_TRUE(db_.db_open(path, "", "旧"));
  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(
        db_.db_execute("INSERT INTO [s] ([姓名]) VALUES (?)", {"工人" + std::to_string(i)}));
  db_.db_close();
  // Write n of a round switches the file to the other password than the one of write n - 1.
  std::string start = "旧";
  // With start "旧", even writes give "旧" and odd ones "新"; with start "新" it is the reverse. Write
  // 0 thus stands for the password the round began with. Start is captured by reference, so the
  // new value set after each check applies to the next round.
  const auto password_after = [&](long n) {
    return (n % 2 == 0) == (start == "旧") ? std::string("旧") : std::string("新");
  };
  test_support::run_crash_rounds(
      {"re-keying", 100, 25000},
      [&](test_support::CrashReporter& reporter) {
        for (long n = 1;; ++n) {
          reporter.begin(n);
          // _exit ends the writing process at once, without running the fixture's destructors in
          // it.
          if (!set_database_password(path, password_after(n - 1), password_after(n))) _exit(2);
          reporter.done(n);
        }
      },
      [&](const test_support::CrashRound& round) {
        const bool old_opens = db_.db_open(path, "", "旧");
        // Closed even if the open failed, so that the second attempt begins without a connection.
        db_.db_close();
        const bool new_opens = db_.db_open(path, "", "新");
        ASSERT_NE(old_opens, new_opens) << "exactly one of the passwords opens the file";
        const std::string now = old_opens ? "旧" : "新";
        // Killed during write 5 after write 4 was reported, the file may have either password.
        // With no write begun, the last reported one decides.
        EXPECT_TRUE(now == password_after(round.last_done()) ||
                    (round.begun && now == password_after(*round.begun)))
            << now << " after write " << round.last_done();
        ASSERT_TRUE(db_.db_open(path, "", now));
        EXPECT_EQ(db_.field(db_.db_query("PRAGMA integrity_check"), 1).text, "ok");
        EXPECT_EQ(db_.field(db_.db_query("SELECT count(*) FROM [s]"), 1).to_int(), 30);
        db_.db_close();
        start = now;
        // What a killed re-key left goes with the next start-up's sweep: then only the file
        // and what SQLite keeps beside it are there.
        remove_stale_temporaries(folder_.path());
        for (const std::string& entry : folder_.entries())
          EXPECT_TRUE(entry == "rekey.kdb" || entry == "rekey.kdb-wal" || entry == "rekey.kdb-shm")
              << entry;
      });
}

TEST_F(DatabaseFileTest, CurrentTablesUseTheRememberedPasswordAndReopen) {
  set_password_key_folder(folder_.file("keys"));
  const std::string settings = folder_.file("kqbpz.ini");
  const std::string path = folder_.file("lumosj.kdb");
  make_database(path, "secret", {"一月", "二月"});
  // Stored under the file's base name, the path without folder and extension.
  ASSERT_TRUE(write_remembered_password(settings, "lumosj", "secret"));

  const struct {
    std::string typed;
    bool opens;
    std::vector<std::string> tables;
  } cases[] = {
      {"", true, {"一月", "二月"}},
      {"secret", true, {"一月", "二月"}},
      {"wrong", false, {}},
  };
  for (const auto& c : cases) {
    // Opened anew for each case, so the wrong password has an open connection to lose.
    ASSERT_TRUE(db_.db_open(path, "", "secret"));
    std::vector<std::string> tables{"stale"};
    std::string password = c.typed;
    EXPECT_EQ(list_current_database_tables(db_, path, settings, tables, password), c.opens);
    // The password argument is also an output: an empty one is replaced by the remembered one,
    // while a wrong one stays as typed and is not rescued by it.
    EXPECT_EQ(password, c.typed.empty() ? "secret" : c.typed);
    EXPECT_EQ(tables, c.tables);
    EXPECT_EQ(db_.is_open(), c.opens);
  }
  // The key folder is set outside the fixture, so it has to be put back by hand.
  set_password_key_folder("");
}

}  // namespace
}  // namespace vn
