#include "sheets/backups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/profile/profile.h"
#include "support/backup_fixture.h"
#include "support/crash_rounds.h"

namespace vn {
namespace {

using testing::BackupFixture;
using testing::kBuiltinPassword;
using testing::read_bytes;
using testing::write_bytes;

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
    ASSERT_TRUE(writer.db_open(target, "", testing::kBuiltinPassword));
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
  ASSERT_TRUE(list_schema_tables(target, testing::kBuiltinPassword, tables));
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

TEST_F(Backups, RestoredFileWithAnotherPasswordLeavesTheConnectionClosedAndTheGridAsItWas) {
  make_database(default_file(), {"默认"});
  make_database(program_file("BFsd.bak"), {"外来"}, "别的密码");
  open_current(default_file());

  ASSERT_EQ(restore_backup(context, BackupKind::manual), RestoreResult::restored);
  EXPECT_FALSE(context.attendance_db.is_open());
  EXPECT_EQ(grid_names(), std::vector<std::string>{"默认"});
  EXPECT_EQ(context.current_database_path, default_file());
  EXPECT_EQ(names_in(default_file(), "别的密码"), std::vector<std::string>{"外来"});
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

// How many leading names of `names` are those of `sequence`, in order; -1 when `names` is no
// beginning of it.
int prefix_length(const std::vector<std::string>& names, const std::vector<std::string>& sequence) {
  if (names.size() > sequence.size()) return -1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != sequence[i]) return -1;
  return static_cast<int>(names.size());
}

TEST_F(Backups, ACopyKilledAtAnyMomentLeavesItsTargetOldOrWholeAndTheDatabaseUnharmed) {
  testing::CheapKeyDerivation cheap_keys;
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
    testing::run_crash_rounds(
        {w.what, 100, 20000},
        [&](testing::CrashReporter& reporter) {
          if (!context.attendance_db.db_open(current, "", testing::kBuiltinPassword)) _exit(2);
          for (long n = 1;; ++n) {
            reporter.begin(n);
            if (!restoring) add_record(name(n));
            if (!copy()) _exit(3);
            if (restoring) add_record(name(n));
            reporter.done(n);
          }
        },
        [&](const testing::CrashRound& round) {
          AttendanceDb reader;
          ASSERT_TRUE(reader.db_open(current, "", testing::kBuiltinPassword));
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
            ASSERT_TRUE(context.attendance_db.db_open(current, "", testing::kBuiltinPassword));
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

}  // namespace
}  // namespace vn
