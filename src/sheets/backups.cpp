#include "sheets/backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/db/attendance_db.h"
#include "platform/files/temporary_files.h"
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

// A rename is only durable once the folder entry itself has reached the disk.
void sync_folder_of(const std::string& path) {
  const int fd = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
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

// A copy written beside its target and not yet in its place; removed unless committed.
class StagedCopy {
 public:
  StagedCopy() = default;
  StagedCopy(const StagedCopy&) = delete;
  StagedCopy& operator=(const StagedCopy&) = delete;
  ~StagedCopy() {
    if (!temp_.empty()) unlink(temp_.c_str());
  }

  // Copies `from` into a new file beside `to` and syncs it. With `whole_database`, a source
  // that cannot be a whole database file is refused.
  bool stage(const std::string& from, const std::string& to, bool whole_database) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const bool ok = stage_from(in, to, whole_database);
    close(in);
    return ok;
  }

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
  bool stage_from(int in, const std::string& to, bool whole_database) {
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
    bool ok = copy_contents(in, out) && fchmod(out, mode) == 0 && fsync(out) == 0;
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
  if (!fold_log_if_open(db, from)) return false;
  if (same_file(from, to)) return true;
  // Renaming over the open file would leave the connection writing to an unlinked one.
  if (db.is_open() && same_file(db.open_path(), to)) return false;
  StagedCopy copy;
  return copy.stage(from, to, true) && copy.commit(true);
}

bool save_database_as(ProgramContext& context, const std::string& target) {
  return copy_database_file(context.attendance_db, context.current_database_path, target);
}

BackupResult make_manual_backup(ProgramContext& context) {
  const std::string& current = context.current_database_path;
  if (!file_exists(current)) return BackupResult::database_missing;
  const std::string backup =
      context.program_file(std::string(backup_file_name(BackupKind::manual)));
  return copy_database_file(context.attendance_db, current, backup) ? BackupResult::done
                                                                    : BackupResult::failed;
}

void remove_stale_temporary_files(const ProgramContext& context) {
  remove_stale_temporaries(context.program_folder);
  const std::string& current = context.current_database_path;
  if (!current.empty()) remove_stale_temporaries(folder_of(current));
}

RestoreResult restore_backup(ProgramContext& context, BackupKind kind) {
  const std::string default_file = context.program_file(std::string(kDefaultDatabaseName));
  const std::string backup = context.program_file(std::string(backup_file_name(kind)));
  if (!file_exists(backup)) return RestoreResult::backup_missing;

  // The copy is made in full before the connection is touched: a backup that cannot be read
  // or is no whole database leaves the default file, the connection and the grid as they were.
  AttendanceDb& db = context.attendance_db;
  const bool onto_itself = same_file(backup, default_file);
  StagedCopy copy;
  if (!onto_itself && (!fold_log_if_open(db, backup) || !copy.stage(backup, default_file, true)))
    return RestoreResult::failed;

  // A backup carries the password of the database it was made from: besides the configured
  // one, that is the one remembered for the default file or the one of the connection open now.
  const std::string passwords[] = {
      context.builtin_database_password,
      read_remembered_password(context.settings_path, database_base_name(default_file)),
      db.open_password()};
  db.db_close();
  const bool replaced = onto_itself || copy.commit(true);
  // When none opens it the connection stays closed and the grid keeps what it showed; the
  // caller asks for the password.
  for (const std::string& password : passwords)
    if (db.db_open(default_file, "", password)) break;
  requery_into_grid(context);
  context.current_database_path = default_file;
  return replaced ? RestoreResult::restored : RestoreResult::failed;
}

}  // namespace vn
