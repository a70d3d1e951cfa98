#include "sheets/backups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "support/backup_fixture.h"
#include "support/crash_rounds.h"
#include "support/fixed_clock.h"

namespace vn {
namespace {

using test_support::BackupFixture;
using test_support::FixedClock;
using test_support::kBuiltinPassword;
using test_support::read_bytes;
using test_support::write_bytes;

using Backups = BackupFixture;

TEST_F(Backups, PlainCopyReplacesTheTargetOrLeavesItAlone) {
  const std::string source = program_file("source.bin");
  const std::string target = program_file("target.bin");
  write_bytes(source, std::string("new\0bytes", 9));
  write_bytes(target, "old");
  ASSERT_TRUE(copy_file(source, target));
  EXPECT_EQ(read_bytes(target), std::string("new\0bytes", 9));

  write_bytes(target, "old");
  EXPECT_FALSE(copy_file(program_file("missing.bin"), target));
  EXPECT_FALSE(copy_file(source, program_file("no-folder/target.bin")));
  EXPECT_FALSE(copy_file(folder_path(folder), target)) << "a folder is not a file to copy";
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"source.bin", "target.bin"}));
}

TEST_F(Backups, CopyOfTheOpenDatabaseHoldsItsLatestChanges) {
  const std::string current = program_file("考勤.mdb");
  make_database(current, {"张三"});
  open_current(current);
  add_record("李四");
  ASSERT_TRUE(std::filesystem::exists(current + "-wal"));

  const std::string copy = program_file("副本.mdb");
  ASSERT_TRUE(copy_database_file(context.attendance_db, current, copy));
  EXPECT_EQ(names_in(copy), (std::vector<std::string>{"张三", "李四"}));
  // The connection goes on working on its own file.
  add_record("王五");
  EXPECT_EQ(names_in(current), (std::vector<std::string>{"张三", "李四", "王五"}));
  EXPECT_EQ(names_in(copy), (std::vector<std::string>{"张三", "李四"}));
}

TEST_F(Backups, SourceThatIsNoWholeDatabaseNeverReplacesAGoodFile) {
  const std::string target = program_file("BFsd.bak");
  make_database(target, {"张三"});
  const std::string good = read_bytes(target);
  const std::string source = program_file("坏.mdb");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut inside a page", good.substr(0, good.size() - 100)},
  };
  for (const auto& c : cases) {
    write_bytes(source, c.bytes);
    EXPECT_FALSE(copy_database_file(context.attendance_db, source, target)) << c.what;
    EXPECT_EQ(read_bytes(target), good) << c.what;
  }
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"BFsd.bak", "坏.mdb"}));
}

TEST_F(Backups, CopyNeverReplacesTheFileTheConnectionHasOpen) {
  const std::string current = program_file("考勤.mdb");
  const std::string other = program_file("其他.mdb");
  make_database(current, {"张三"});
  make_database(other, {"李四"});
  open_current(current);

  EXPECT_FALSE(copy_database_file(context.attendance_db, other, current));
  add_record("王五");
  EXPECT_EQ(names_in(current), (std::vector<std::string>{"张三", "王五"}));
  // Onto itself there is nothing to copy.
  EXPECT_TRUE(copy_database_file(context.attendance_db, current, current));
  EXPECT_EQ(names_in(current), (std::vector<std::string>{"张三", "王五"}));
}

TEST_F(Backups, LogLeftBesideTheReplacedFileIsNotReplayedOntoTheCopy) {
  // A log the replaced file left behind (the program was killed): the same key decrypts it.
  const std::string target = program_file("lumosj.mdb");
  make_database(target, {"张三"});
  std::string stale_log;
  {
    AttendanceDb writer;
    ASSERT_TRUE(writer.db_open(target, "", test_support::kBuiltinPassword));
    ASSERT_TRUE(writer.db_execute("delete from [一月]"));
    ASSERT_TRUE(writer.db_execute("create table [旧表] ([ID] Counter PRIMARY KEY, [x] INTEGER)"));
    stale_log = read_bytes(target + "-wal");
  }
  ASSERT_FALSE(stale_log.empty());
  write_bytes(target + "-wal", stale_log);

  const std::string source = program_file("BFsd.bak");
  make_database(source, {"李四"});
  ASSERT_TRUE(copy_database_file(context.attendance_db, source, target));
  EXPECT_FALSE(std::filesystem::exists(target + "-wal"));
  EXPECT_EQ(names_in(target), (std::vector<std::string>{"李四"}));
  std::vector<std::string> tables;
  ASSERT_TRUE(list_schema_tables(target, test_support::kBuiltinPassword, tables));
  EXPECT_EQ(tables, (std::vector<std::string>{"一月"}));
}

TEST_F(Backups, SaveAsReplacesAChosenFileAndKeepsWorkingOnTheCurrentOne) {
  const std::string current = program_file("考勤.mdb");
  const std::string chosen = program_file("另存.mdb");
  make_database(current, {"张三"});
  make_database(chosen, {"旧"}, "别的密码");
  open_current(current);
  add_record("李四");

  ASSERT_TRUE(save_database_as(context, chosen));
  EXPECT_EQ(names_in(chosen), (std::vector<std::string>{"张三", "李四"}))
      << "the copy carries the database password with it";
  EXPECT_EQ(context.current_database_path, current);
  EXPECT_EQ(context.attendance_db.open_path(), current);

  EXPECT_FALSE(save_database_as(context, program_file("无此目录/另存.mdb")));
  context.current_database_path = program_file("不存在.mdb");
  EXPECT_FALSE(save_database_as(context, chosen));
  EXPECT_EQ(names_in(chosen), (std::vector<std::string>{"张三", "李四"}));
}

TEST_F(Backups, ManualBackupCopiesTheCurrentDatabase) {
  const std::string backup = program_file("BFsd.bak");
  context.current_database_path = program_file("不存在.mdb");
  EXPECT_EQ(make_manual_backup(context), BackupResult::database_missing);
  EXPECT_FALSE(std::filesystem::exists(backup));

  const std::string current = program_file("考勤.mdb");
  make_database(current, {"张三"});
  open_current(current);
  add_record("李四");
  ASSERT_EQ(make_manual_backup(context), BackupResult::done);
  EXPECT_EQ(names_in(backup), (std::vector<std::string>{"张三", "李四"}));

  // A second backup replaces the first; one that fails keeps it.
  add_record("王五");
  ASSERT_EQ(make_manual_backup(context), BackupResult::done);
  EXPECT_EQ(names_in(backup), (std::vector<std::string>{"张三", "李四", "王五"}));
  context.attendance_db.db_close();
  write_bytes(current, "");
  EXPECT_EQ(make_manual_backup(context), BackupResult::failed);
  EXPECT_EQ(names_in(backup), (std::vector<std::string>{"张三", "李四", "王五"}));
}

TEST_F(Backups, EachBackupKindRestoresItsOwnFileOverTheDefaultDatabase) {
  const struct {
    BackupKind kind;
    const char* file;
  } cases[] = {
      {BackupKind::startup, "BFqd.bak"},
      {BackupKind::yesterday, "BFmt.bak"},
      {BackupKind::day_before, "BFgt.bak"},
      {BackupKind::manual, "BFsd.bak"},
  };
  make_database(default_file(), {"当前"});
  for (const auto& c : cases) make_database(program_file(c.file), {c.file});
  open_current(default_file());
  for (const auto& c : cases) {
    EXPECT_EQ(backup_file_name(c.kind), c.file);
    ASSERT_EQ(restore_backup(context, c.kind), RestoreResult::restored) << c.file;
    EXPECT_EQ(names_in(default_file()), std::vector<std::string>{c.file});
    EXPECT_EQ(grid_names(), std::vector<std::string>{c.file});
    EXPECT_EQ(context.attendance_db.open_path(), default_file());
    // The backup itself is only read.
    EXPECT_EQ(names_in(program_file(c.file)), std::vector<std::string>{c.file});
  }
}

TEST_F(Backups, RestoreMakesTheDefaultFileCurrentEvenFromAnotherDatabase) {
  // Backed up while another file was current, restored over the default one.
  const std::string other = program_file("其他.mdb");
  make_database(default_file(), {"默认"});
  make_database(other, {"张三"});
  open_current(other);
  add_record("李四");
  ASSERT_EQ(make_manual_backup(context), BackupResult::done);
  add_record("备份以后");

  ASSERT_EQ(restore_backup(context, BackupKind::manual), RestoreResult::restored);
  EXPECT_EQ(context.current_database_path, default_file());
  EXPECT_EQ(names_in(default_file()), (std::vector<std::string>{"张三", "李四"}));
  EXPECT_EQ(grid_names(), (std::vector<std::string>{"张三", "李四"}));
  EXPECT_EQ(names_in(other), (std::vector<std::string>{"张三", "李四", "备份以后"}));
  add_record("还原以后");
  EXPECT_EQ(names_in(default_file()), (std::vector<std::string>{"张三", "李四", "还原以后"}));
}

// A page in the middle of the file made unreadable: the file still opens with its password,
// but its check fails.
std::string with_damaged_page(std::string bytes, std::size_t page_size = 1024) {
  const std::size_t page = bytes.size() / page_size / 2;
  for (std::size_t i = 0; i < 64; ++i) bytes[page * page_size + 200 + i] ^= 0x5a;
  return bytes;
}

// Random bytes, a whole number of pages: as long as a database, but none.
std::string random_pages(std::size_t bytes) {
  std::string out(bytes, '\0');
  unsigned state = 12345;
  for (char& c : out) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return out;
}

// Only a copy that opens and passes its check replaces the default file; for any other the
// default file, the connection and the grid stay as they were.
TEST_F(Backups, OnlyABackupThatOpensAndPassesItsCheckReplacesTheDatabase) {
  make_database(default_file(), {"默认"});
  const std::string default_bytes = read_bytes(default_file());
  // Backups large enough that a page in their middle holds records.
  const auto large_backup = [&](const std::string& password) {
    const std::string path = program_file("大.mdb");
    make_database(path, {"备份"}, password);
    EXPECT_TRUE(test_support::add_numbered_records(path, password, test_support::kSheet, 300));
    const std::string bytes = read_bytes(path);
    std::filesystem::remove(path);
    return bytes;
  };
  const std::string foreign = large_backup("别的密码");
  const std::string known = large_backup(kBuiltinPassword);
  struct Case {
    const char* what;
    std::string backup;
    std::optional<std::optional<std::string>> answer;  // missing: asking is not possible
    RestoreResult result;
    bool asked;
  };
  const Case cases[] = {
      {"8 KiB of random bytes", random_pages(8192), std::nullopt, RestoreResult::backup_unreadable,
       false},
      {"random bytes, a password given", random_pages(8192), std::optional<std::string>("甲"),
       RestoreResult::backup_unreadable, true},
      {"another password, asking cancelled", foreign, std::optional<std::string>(),
       RestoreResult::backup_unreadable, true},
      {"another password, a wrong one given", foreign, std::optional<std::string>("错的"),
       RestoreResult::backup_unreadable, true},
      {"a known password, a damaged page", with_damaged_page(known),
       std::optional<std::string>("内置密码"), RestoreResult::backup_damaged, false},
      {"another password given, a damaged page", with_damaged_page(foreign),
       std::optional<std::string>("别的密码"), RestoreResult::backup_damaged, true},
      {"another password given", foreign, std::optional<std::string>("别的密码"),
       RestoreResult::restored, true},
  };
  ASSERT_EQ(with_damaged_page(foreign).size() % 1024, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context.attendance_db.db_close();
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(default_file() + suffix);
    write_bytes(default_file(), default_bytes);
    write_bytes(program_file("BFsd.bak"), c.backup);
    open_current(default_file());
    bool asked = false;
    BackupPasswordQuestion ask;
    if (c.answer) {
      ask = [&] {
        asked = true;
        return *c.answer;
      };
    }

    ASSERT_EQ(restore_backup(context, BackupKind::manual, ask), c.result);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(read_bytes(program_file("BFsd.bak")), c.backup) << "the backup is only read";
    EXPECT_EQ(context.current_database_path, default_file());
    ASSERT_TRUE(context.attendance_db.is_open());
    EXPECT_EQ(context.attendance_db.open_path(), default_file());
    if (c.result == RestoreResult::restored) {
      EXPECT_EQ(context.attendance_db.open_password(), "别的密码");
      EXPECT_EQ(grid_names().front(), "备份");
      EXPECT_EQ(names_in(default_file(), "别的密码").size(), 301u);
    } else {
      EXPECT_EQ(read_bytes(default_file()), default_bytes);
      EXPECT_EQ(grid_names(), std::vector<std::string>{"默认"});
      add_record("还原以后");
      EXPECT_EQ(names_in(default_file()), (std::vector<std::string>{"默认", "还原以后"}));
    }
    context.attendance_db.db_close();
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"BFsd.bak", "lumosj.mdb"}))
        << "no copy is left behind";
  }
}

// A backup carries the password of the database it came from, which need not be the configured
// one: the restored file opens with the password remembered for it or the one of the connection
// that was open.
TEST_F(Backups, RestoredFileOpensWithTheRememberedOrTheOpenConnectionsPassword) {
  struct Case {
    const char* what;
    std::string builtin, remembered, backup_password, open_password;
  };
  const Case cases[] = {
      {"no configured password, the open connection's", "", "", "甲", "甲"},
      {"the remembered one", kBuiltinPassword, "乙", "乙", "丙"},
      {"the open connection's, another remembered", kBuiltinPassword, "乙", "丙", "丙"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context.builtin_database_password = c.builtin;
    context.settings_path = program_file("kqbpz.ini");
    // A plain value is read as it stands.
    ASSERT_TRUE(ini_write(context.settings_path, "kmima", "lumosj", c.remembered));
    const std::string other = program_file("其他.mdb");
    for (const std::string& file : {other, program_file("BFsd.bak")})
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    make_database(other, {"其他"}, c.open_password);
    make_database(program_file("BFsd.bak"), {"备份"}, c.backup_password);
    open_current(other, c.open_password);

    ASSERT_EQ(restore_backup(context, BackupKind::manual), RestoreResult::restored);
    EXPECT_TRUE(context.attendance_db.is_open());
    EXPECT_EQ(context.attendance_db.open_path(), default_file());
    EXPECT_EQ(grid_names(), std::vector<std::string>{"备份"});
    context.attendance_db.db_close();
  }
}

TEST_F(Backups, MissingOrDamagedBackupChangesNothing) {
  const std::string other = program_file("其他.mdb");
  make_database(default_file(), {"默认"});
  make_database(other, {"张三"});
  const std::string default_bytes = read_bytes(default_file());
  open_current(other);

  EXPECT_EQ(restore_backup(context, BackupKind::startup), RestoreResult::backup_missing);
  write_bytes(program_file("BFmt.bak"), "");
  write_bytes(program_file("BFgt.bak"), default_bytes.substr(0, 1000));
  EXPECT_EQ(restore_backup(context, BackupKind::yesterday), RestoreResult::failed);
  EXPECT_EQ(restore_backup(context, BackupKind::day_before), RestoreResult::failed);

  EXPECT_EQ(read_bytes(default_file()), default_bytes);
  EXPECT_EQ(context.current_database_path, other);
  EXPECT_EQ(context.attendance_db.open_path(), other);
  EXPECT_EQ(grid_names(), std::vector<std::string>{"张三"});
  add_record("李四");
  EXPECT_EQ(names_in(other), (std::vector<std::string>{"张三", "李四"}));
  EXPECT_EQ(folder_entries(),
            (std::vector<std::string>{"BFgt.bak", "BFmt.bak", "lumosj.mdb", "其他.mdb",
                                      "其他.mdb-shm", "其他.mdb-wal"}));
}

// The start-up backup holds the default database as it was when the program started; the first
// start of a day moves the earlier ones down to yesterday's and the day before's.
TEST_F(Backups, StartUpBackupsMoveDownOnTheFirstStartOfEachDay) {
  struct Start {
    DateTimeParts at;
    std::vector<std::string> startup, yesterday, day_before;  // empty: no such file
  };
  const std::vector<std::string> a{"甲"}, ab{"甲", "乙"}, abc{"甲", "乙", "丙"},
      abcd{"甲", "乙", "丙", "丁"}, abcde{"甲", "乙", "丙", "丁", "戊"};
  const Start starts[] = {
      {{2027, 1, 1, 8, 0, 0}, a, {}, {}},
      {{2027, 1, 1, 18, 30, 5}, ab, {}, {}},  // the same day again: no move
      {{2027, 1, 2, 8, 0, 0}, abc, ab, {}},
      {{2027, 1, 3, 8, 15, 0}, abcd, abc, ab},
      {{2027, 1, 6, 7, 0, 0}, abcde, abcd, abc},  // days without a start in between
  };
  const char* const added[] = {"乙", "丙", "丁", "戊", "己"};
  make_database(default_file(), a);
  const BackupKind kinds[] = {BackupKind::startup, BackupKind::yesterday, BackupKind::day_before};
  std::string made_at[3];
  FixedClock clock(starts[0].at);
  for (std::size_t i = 0; i < std::size(starts); ++i) {
    const Start& start = starts[i];
    SCOPED_TRACE(i);
    clock.set(start.at);
    double now = 0;
    ASSERT_TRUE(date_time_from_parts(start.at, now));
    ASSERT_TRUE(make_startup_backups(context));
    const bool new_day = i == 0 || start.at.day != starts[i - 1].at.day;
    if (new_day) {
      made_at[2] = made_at[1];
      made_at[1] = made_at[0];
    }
    made_at[0] = date_time_to_text(now);
    const std::vector<std::string>* expected[] = {&start.startup, &start.yesterday,
                                                  &start.day_before};
    for (int k = 0; k < 3; ++k) {
      const std::string file = program_file(backup_file_name(kinds[k]));
      if (expected[k]->empty()) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(backup_time_text(context, kinds[k]), "");
        continue;
      }
      EXPECT_EQ(names_in(file), *expected[k]) << file;
      EXPECT_EQ(backup_time_text(context, kinds[k]), made_at[k]) << file;
    }
    // The program then runs on the default database and changes it.
    open_current(default_file());
    add_record(added[i]);
    context.attendance_db.db_close();
  }
  EXPECT_EQ(folder_entries(),
            (std::vector<std::string>{"BFgt.bak", "BFmt.bak", "BFqd.bak", "lumosj.mdb"}));
  // The manual backup is stamped by the same clock.
  open_current(default_file());
  clock.set(DateTimeParts{2027, 1, 6, 12, 1, 2});
  ASSERT_EQ(make_manual_backup(context), BackupResult::done);
  EXPECT_EQ(backup_time_text(context, BackupKind::manual), "2027年1月6日12时1分2秒");
}

// Without a whole default database there is nothing to back up, and the backups stay.
TEST_F(Backups, StartUpBackupNeedsAWholeDefaultDatabase) {
  FixedClock clock(DateTimeParts{2027, 1, 1, 8, 0, 0});
  EXPECT_TRUE(make_startup_backups(context)) << "no default database: nothing to do";
  EXPECT_TRUE(folder_entries().empty());
  make_database(default_file(), {"甲"});
  ASSERT_TRUE(make_startup_backups(context));
  const std::string startup = program_file("BFqd.bak");
  const std::string backup_bytes = read_bytes(startup);

  clock.set(DateTimeParts{2027, 1, 2, 8, 0, 0});
  // Changes still in the log of a run that was killed, or of one still running.
  open_current(default_file());
  add_record("乙");
  ASSERT_TRUE(std::filesystem::exists(default_file() + "-wal"));
  EXPECT_TRUE(make_startup_backups(context));
  EXPECT_EQ(read_bytes(startup), backup_bytes);
  context.attendance_db.db_close();

  // A file cut short is no whole database.
  const std::string whole = read_bytes(default_file());
  write_bytes(default_file(), whole.substr(0, whole.size() - 100));
  EXPECT_FALSE(make_startup_backups(context));
  EXPECT_EQ(read_bytes(startup), backup_bytes);
  EXPECT_EQ(folder_entries(), (std::vector<std::string>{"BFqd.bak", "lumosj.mdb"}))
      << "nothing moved down, no copy left behind";
}

// How many leading names of `names` are those of `sequence`, in order; -1 when `names` is no
// beginning of it.
int prefix_length(const std::vector<std::string>& names, const std::vector<std::string>& sequence) {
  if (names.size() > sequence.size()) return -1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != sequence[i]) return -1;
  return static_cast<int>(names.size());
}

TEST_F(Backups, ACopyKilledAtAnyMomentLeavesItsTargetOldOrWholeAndTheDatabaseUnharmed) {
  test_support::CheapKeyDerivation cheap_keys;
  enum class Writer { backup, save_as, restore };
  const struct {
    const char* what;
    Writer writer;
  } writers[] = {{"manual backup", Writer::backup},
                 {"save-as", Writer::save_as},
                 {"restore", Writer::restore}};
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    for (const std::string& entry : folder_entries()) std::filesystem::remove(program_file(entry));
    // Backup and save-as copy the current database, which takes a record before each copy;
    // restore copies the startup backup over the default database, which is current and
    // takes a record after each restore.
    const bool restoring = w.writer == Writer::restore;
    const std::string current = restoring ? default_file() : program_file("考勤.mdb");
    const std::string source = restoring ? program_file("BFqd.bak") : current;
    const std::string target = w.writer == Writer::backup    ? program_file("BFsd.bak")
                               : w.writer == Writer::save_as ? program_file("副本.mdb")
                                                             : current;
    make_database(current, {"甲", "乙"});
    if (restoring) make_database(source, {"备份"});
    open_current(current);
    context.attendance_db.db_close();

    int round_number = 0;
    const auto name = [&](long n) {
      return "r" + std::to_string(round_number) + "-" + std::to_string(n);
    };
    const auto copy = [&] {
      switch (w.writer) {
        case Writer::backup:
          return make_manual_backup(context) == BackupResult::done;
        case Writer::save_as:
          return save_database_as(context, target);
        case Writer::restore:
          break;
      }
      return restore_backup(context, BackupKind::startup) == RestoreResult::restored;
    };
    // Every record the current database took, in order, and how many of them the target holds.
    std::vector<std::string> written = names_in(current);
    int target_length = 0;
    test_support::run_crash_rounds(
        {w.what, 100, 20000},
        [&](test_support::CrashReporter& reporter) {
          if (!context.attendance_db.db_open(current, "", test_support::kBuiltinPassword)) _exit(2);
          for (long n = 1;; ++n) {
            reporter.begin(n);
            if (!restoring) add_record(name(n));
            if (!copy()) _exit(3);
            if (restoring) add_record(name(n));
            reporter.done(n);
          }
        },
        [&](const test_support::CrashRound& round) {
          AttendanceDb reader;
          ASSERT_TRUE(reader.db_open(current, "", test_support::kBuiltinPassword));
          EXPECT_EQ(reader.field(reader.db_query("PRAGMA integrity_check"), 1).text, "ok");
          reader.db_close();
          const std::vector<std::string> now = names_in(current);
          if (restoring) {
            // The restored copy, perhaps with the record added after it.
            const std::vector<std::string> restored{"备份"};
            if (round.last_done() > 0 || (!now.empty() && now.front() == "备份")) {
              ASSERT_FALSE(now.empty());
              EXPECT_EQ(now.front(), "备份");
              EXPECT_LE(now.size(), 2u);
            } else {
              EXPECT_EQ(now, written) << "the old database, whole";
            }
            EXPECT_EQ(names_in(source), restored) << "the backup is only read";
          } else {
            // Every record reported stored is there, and the target is an older whole copy.
            std::vector<std::string> expected = written;
            for (long n = 1; n <= round.last_done(); ++n) expected.push_back(name(n));
            if (round.begun) expected.push_back(name(*round.begun));
            const int held = prefix_length(now, expected);
            const int reported = static_cast<int>(written.size() + round.done.size());
            ASSERT_GE(held, reported) << now.size();
            written = now;
            const int copied =
                std::filesystem::exists(target) ? prefix_length(names_in(target), written) : 0;
            ASSERT_GE(copied, target_length) << "the target is its old content or a whole copy";
            if (round.last_done() > 0) {
              EXPECT_GE(copied, reported) << "the last reported copy";
            }
            target_length = copied;
          }
          // What the kill left goes with the next copy to that target or the next start-up.
          if (round_number % 2 == 0) {
            ASSERT_TRUE(context.attendance_db.db_open(current, "", test_support::kBuiltinPassword));
            EXPECT_TRUE(copy());
            context.attendance_db.db_close();
            written = names_in(current);
            target_length = restoring ? 0 : prefix_length(names_in(target), written);
          } else {
            remove_stale_temporary_files(context);
          }
          // Only the databases and what SQLite keeps beside them.
          for (const std::string& entry : folder_entries()) {
            const std::string file = program_file(entry);
            bool known = false;
            for (const std::string& base : {current, source, target})
              for (const char* suffix : {"", "-wal", "-shm"})
                known = known || file == base + suffix;
            EXPECT_TRUE(known) << entry;
          }
          ++round_number;
        });
    if (HasFailure()) break;
  }
}

// A start killed while it backs up or moves the backups down leaves each backup whole, each an
// older state than the one above it, and nothing that the next start-up does not sweep.
TEST_F(Backups, AStartUpBackupKilledAtAnyMomentLeavesEveryBackupWhole) {
  test_support::CheapKeyDerivation cheap_keys;
  make_database(default_file(), {"甲"});
  double first_day = 0;
  ASSERT_TRUE(date_time_from_parts(DateTimeParts{2027, 1, 1, 8, 0, 0}, first_day));
  FixedClock clock(date_time_to_parts(first_day));
  int round_number = 0;
  const std::string files[] = {program_file("BFgt.bak"), program_file("BFmt.bak"),
                               program_file("BFqd.bak"), default_file()};
  test_support::run_crash_rounds(
      {"start-up backup", 60, 20000},
      [&](test_support::CrashReporter& reporter) {
        for (long n = 1;; ++n) {
          // Every start a new day, every day's work a record.
          clock.set(date_time_to_parts(first_day + round_number * 1000 + n));
          reporter.begin(n);
          if (!make_startup_backups(context)) _exit(3);
          reporter.done(n);
          if (!context.attendance_db.db_open(default_file(), "", kBuiltinPassword)) _exit(2);
          add_record("r" + std::to_string(round_number) + "-" + std::to_string(n));
          context.attendance_db.db_close();
        }
      },
      [&](const test_support::CrashRound&) {
        // Oldest first: each file that is there is a whole database whose records begin with
        // those of the older one.
        std::vector<std::string> older;
        for (const std::string& file : files) {
          if (!std::filesystem::exists(file)) continue;
          const std::vector<std::string> held = names_in(file);
          ASSERT_NE(held, std::vector<std::string>{"(cannot open)"}) << file;
          ASSERT_GE(prefix_length(older, held), 0) << file << " is older than the one before";
          older = held;
        }
        remove_stale_temporary_files(context);
        for (const std::string& entry : folder_entries()) {
          const std::string file = program_file(entry);
          bool known = false;
          for (const std::string& base : files)
            for (const char* suffix : {"", "-wal", "-shm"}) known = known || file == base + suffix;
          EXPECT_TRUE(known) << entry;
        }
        // A day's work killed leaves its log, which the next start's open folds in; until then
        // a start makes no backup.
        AttendanceDb reader;
        ASSERT_TRUE(reader.db_open(default_file(), "", kBuiltinPassword));
        reader.db_close();
        ++round_number;
      });
}

}  // namespace
}  // namespace vn
