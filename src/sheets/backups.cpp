#include "sheets/backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/db/attendance_db.h"
#include "platform/db/sqlite_file.h"
#include "platform/files/file_exists.h"
#include "platform/files/temporary_files.h"
#include "platform/text/clock.h"
#include "platform/text/text.h"
#include "session/program_context.h"
#include "settings/remembered_passwords.h"
#include "sheets/database_file.h"
#include "sheets/sheet_view.h"

namespace vn {
namespace {

// SQLite's smallest page: every whole database file is a non-zero multiple of it.
constexpr off_t kSmallestPage = 512;
constexpr std::size_t kCopyBlock = 256 * 1024;

bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool copy_contents(int in, int out) {
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const ssize_t n = read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(out, block.data(), static_cast<std::size_t>(n))) return false;
  }
}

// Sets the file's access and modification times.
bool stamp_file_time(int fd, std::time_t time) {
  const timespec times[2] = {{time, 0}, {time, 0}};
  return futimens(fd, times) == 0;
}

// A copy written beside its target and not yet in its place; removed unless committed.
class StagedCopy {
 public:
  StagedCopy() = default;
  StagedCopy(const StagedCopy&) = delete;
  StagedCopy& operator=(const StagedCopy&) = delete;
  ~StagedCopy() {
    if (temp_.empty()) return;
    // Opening the copy to check it may have left SQLite's files beside it.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((temp_ + suffix).c_str());
  }

  // Copies `from` into a new file beside `to` and syncs it. With `whole_database`, a source
  // that cannot be a whole database file is refused. `made_at` becomes the copy's file time.
  bool stage(const std::string& from, const std::string& to, bool whole_database,
             std::optional<std::time_t> made_at = std::nullopt) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const bool ok = stage_from(in, to, whole_database, made_at);
    close(in);
    return ok;
  }

  // The copy before it is committed.
  const std::string& temp_path() const { return temp_; }

  // Renames the staged copy over its target. A database target first loses the log and lock
  // files of the file it replaces: SQLite would otherwise replay that log onto the new file.
  bool commit(bool database_target) {
    if (database_target) {
      for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (unlink((target_ + suffix).c_str()) != 0 && errno != ENOENT) return false;
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    sync_folder_of(target_);
    return true;
  }

 private:
  bool stage_from(int in, const std::string& to, bool whole_database,
                  std::optional<std::time_t> made_at) {
    struct stat source {};
    if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) return false;
    if (whole_database && (source.st_size == 0 || source.st_size % kSmallestPage != 0))
      return false;
    // A replaced file keeps its permissions; a new one gets the source's.
    struct stat existing {};
    const mode_t mode =
        (stat(to.c_str(), &existing) == 0 ? existing.st_mode : source.st_mode) & 07777;

    // What an earlier copy to this target left when it was killed goes first.
    remove_stale_temporaries_beside(to);
    std::string temp;
    const int out = create_temporary_beside(to, temp, 0600);
    if (out < 0) return false;
    temp_ = temp;
    target_ = to;
    bool ok = copy_contents(in, out) && fchmod(out, mode) == 0 &&
              (!made_at || stamp_file_time(out, *made_at)) && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    return ok;
  }

  std::string target_;
  std::string temp_;
};

// Folds the write-ahead log into the file when the connection has it open, so that the file
// alone is the whole database. false when that fails.
bool fold_log_if_open(AttendanceDb& db, const std::string& path) {
  return !db.is_open() || !same_file(db.open_path(), path) || db.db_checkpoint();
}

bool copy_database_file_made_at(AttendanceDb& db, const std::string& from, const std::string& to,
                                std::optional<std::time_t> made_at) {
  if (!fold_log_if_open(db, from)) return false;
  if (same_file(from, to)) return true;
  // Renaming over the open file would leave the connection writing to an unlinked one.
  if (db.is_open() && same_file(db.open_path(), to)) return false;
  StagedCopy copy;
  return copy.stage(from, to, true, made_at) && copy.commit(true);
}

std::string backup_path(const ProgramContext& context, BackupKind kind) {
  return context.program_file(std::string(backup_file_name(kind)));
}

// The program clock's time, as the file system keeps it; none when it has no such time.
std::optional<std::time_t> clock_time() {
  const DateTimeParts now = clock_now();
  std::tm local{};
  local.tm_year = now.year - 1900;
  local.tm_mon = now.month - 1;
  local.tm_mday = now.day;
  local.tm_hour = now.hour;
  local.tm_min = now.minute;
  local.tm_sec = now.second;
  local.tm_isdst = -1;
  const std::time_t time = std::mktime(&local);
  if (time == static_cast<std::time_t>(-1)) return std::nullopt;
  return time;
}

// The local time of a file's last change; false when it has none.
bool file_time(const std::string& path, DateTimeParts& parts) {
  struct stat info {};
  std::tm local{};
  if (stat(path.c_str(), &info) != 0 || localtime_r(&info.st_mtime, &local) == nullptr)
    return false;
  parts = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
           local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
  return true;
}

bool made_today(const std::string& path) {
  DateTimeParts made;
  const DateTimeParts today = clock_now();
  return file_time(path, made) && made.year == today.year && made.month == today.month &&
         made.day == today.day;
}

// A log beside the file holds changes the file itself lacks, or is being written.
bool has_log(const std::string& database) {
  struct stat info {};
  return stat((database + "-wal").c_str(), &info) == 0 && info.st_size > 0;
}

bool move_file(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  sync_folder_of(to);
  return true;
}

// Opens the copy with each known password in turn, then with the one the user gives; the
// first that opens it is kept in `password` and decides.
FileCheck check_with_passwords(const std::string& copy, const std::vector<std::string>& known,
                               const BackupPasswordQuestion& ask_password, std::string& password) {
  for (auto it = known.begin(); it != known.end(); ++it) {
    if (std::find(known.begin(), it, *it) != it) continue;  // each key derivation costs
    const FileCheck check = check_database_file(copy, *it);
    if (check != FileCheck::does_not_open) {
      password = *it;
      return check;
    }
  }
  const std::optional<std::string> given = ask_password ? ask_password() : std::nullopt;
  if (!given) return FileCheck::does_not_open;
  password = *given;
  return check_database_file(copy, password);
}

}  // namespace

std::string_view backup_file_name(BackupKind kind) {
  switch (kind) {
    case BackupKind::startup:
      return "BFqd.bak";
    case BackupKind::yesterday:
      return "BFmt.bak";
    case BackupKind::day_before:
      return "BFgt.bak";
    case BackupKind::manual:
      break;
  }
  return "BFsd.bak";
}

bool copy_file(const std::string& from, const std::string& to) {
  if (same_file(from, to)) return true;
  StagedCopy copy;
  return copy.stage(from, to, false) && copy.commit(false);
}

bool copy_database_file(AttendanceDb& db, const std::string& from, const std::string& to) {
  return copy_database_file_made_at(db, from, to, std::nullopt);
}

bool save_database_as(ProgramContext& context, const std::string& target) {
  return copy_database_file(context.attendance_db, context.current_database_path, target);
}

BackupResult make_manual_backup(ProgramContext& context) {
  const std::string& current = context.current_database_path;
  if (!file_exists(current)) return BackupResult::database_missing;
  return copy_database_file_made_at(context.attendance_db, current,
                                    backup_path(context, BackupKind::manual), clock_time())
             ? BackupResult::done
             : BackupResult::failed;
}

bool make_startup_backups(ProgramContext& context) {
  const std::string default_file = context.program_file(std::string(kDefaultDatabaseName));
  if (!file_exists(default_file) || has_log(default_file)) return true;
  const std::string startup = backup_path(context, BackupKind::startup);
  // Today's copy is made in full before an older backup moves, so a failed copy loses none.
  StagedCopy copy;
  if (!copy.stage(default_file, startup, true, clock_time())) return false;
  if (file_exists(startup) && !made_today(startup)) {
    const std::string yesterday = backup_path(context, BackupKind::yesterday);
    if (file_exists(yesterday) &&
        !move_file(yesterday, backup_path(context, BackupKind::day_before)))
      return false;
    if (!move_file(startup, yesterday)) return false;
  }
  return copy.commit(true);
}

std::string backup_time_text(const ProgramContext& context, BackupKind kind) {
  DateTimeParts parts;
  double value = 0;
  if (!file_time(backup_path(context, kind), parts) || !date_time_from_parts(parts, value))
    return {};
  return date_time_to_text(value);
}

void remove_stale_temporary_files(const ProgramContext& context) {
  remove_stale_temporaries(context.program_folder);
  const std::string& current = context.current_database_path;
  if (!current.empty()) remove_stale_temporaries(folder_of(current));
}

RestoreResult restore_backup(ProgramContext& context, BackupKind kind,
                             const BackupPasswordQuestion& ask_password) {
  const std::string default_file = context.program_file(std::string(kDefaultDatabaseName));
  const std::string backup = backup_path(context, kind);
  if (!file_exists(backup)) return RestoreResult::backup_missing;

  // The copy is made in full and proven before the connection is touched: a backup that cannot
  // be read, opened or checked leaves the default file, the connection and the grid as they were.
  AttendanceDb& db = context.attendance_db;
  const bool onto_itself = same_file(backup, default_file);
  StagedCopy copy;
  if (!onto_itself && (!fold_log_if_open(db, backup) || !copy.stage(backup, default_file, true)))
    return RestoreResult::failed;

  // A backup carries the password of the database it was made from: besides the configured
  // one, that is the one remembered for the default file or the one of the connection open now.
  const std::vector<std::string> known_passwords = {
      context.builtin_database_password,
      read_remembered_password(context.settings_path, database_base_name(default_file)),
      db.open_password()};
  std::string password;
  switch (check_with_passwords(onto_itself ? backup : copy.temp_path(), known_passwords,
                               ask_password, password)) {
    case FileCheck::does_not_open:
      return RestoreResult::backup_unreadable;
    case FileCheck::damaged:
      return RestoreResult::backup_damaged;
    case FileCheck::sound:
      break;
  }

  const std::string previous_path = db.open_path();
  const std::string previous_password = db.open_password();
  db.db_close();
  if (!onto_itself && !copy.commit(true)) {
    if (!previous_path.empty()) db.db_open(previous_path, "", previous_password);
    return RestoreResult::failed;
  }
  // Should the proven password not open it now, the connection stays closed and the grid keeps
  // what it showed; the caller asks for the password.
  db.db_open(default_file, "", password);
  // Current before the refill, which binds the sheet and names the file in the caption.
  context.current_database_path = default_file;
  requery_into_grid(context);
  return RestoreResult::restored;
}

}  // namespace vn
