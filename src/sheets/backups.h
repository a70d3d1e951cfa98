// Whole-file copies of the attendance database: saving a copy under another name, the manual
// backup, and restoring a backup over the default database file. Qt-free.
//
// Every copy is written to a temporary file beside its target, synced and then renamed over the
// target, so a copy that fails half-way never takes the place of a good file; one that a kill
// left behind goes at the next copy to that target or the next start-up. A backup's file time
// is the program clock's time when it was made.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vn {

class AttendanceDb;
struct ProgramContext;

// The default database file in the program folder.
inline constexpr std::string_view kDefaultDatabaseName = "lumosj.mdb";

// The four backups in the program folder: the start-up backup made at each start, the two it
// becomes on the following days, and the manual one.
enum class BackupKind { startup, yesterday, day_before, manual };

// "BFqd.bak", "BFmt.bak", "BFgt.bak", "BFsd.bak".
std::string_view backup_file_name(BackupKind kind);

// Copies the file byte for byte over `to`, replacing a file that is there. false on any failure;
// `to` then stays as it was.
bool copy_file(const std::string& from, const std::string& to);

// A whole, consistent copy of a database file: when `db` has `from` open, its write-ahead log is
// folded into the file first. Refuses a source that cannot be a whole database (empty, or not a
// whole number of pages) and never replaces the file `db` has open. A log or lock file left
// beside `to` belongs to the file replaced and is removed with it. Copying a file onto itself
// changes nothing and succeeds.
bool copy_database_file(AttendanceDb& db, const std::string& from, const std::string& to);

// Copies the current database file to `target`; the program goes on working on the file it had.
bool save_database_as(ProgramContext& context, const std::string& target);

enum class BackupResult { done, database_missing, failed };

// Copies the current database file over the manual backup.
BackupResult make_manual_backup(ProgramContext& context);

// At start-up, before the default database is opened: copies it over the start-up backup. On
// the first start of a day (the start-up backup was made on another day by the program's
// clock) the backups move down first: yesterday's becomes the one of the day before, the
// start-up one yesterday's. Nothing changes when there is no default database, or when a log
// beside it (a killed run, another instance at work) means the file alone is not the whole
// database. false when a copy or a move failed.
bool make_startup_backups(ProgramContext& context);

// When the backup was made, as a date-time text ("2027年1月3日9时15分"); empty when it is missing.
std::string backup_time_text(const ProgramContext& context, BackupKind kind);

// Removes the temporary files that copies and settings writes of a killed program left in the
// program folder and beside the current database. Run at start-up.
void remove_stale_temporary_files(const ProgramContext& context);

enum class RestoreResult { restored, backup_missing, backup_unreadable, backup_damaged, failed };

// Asked for the password of a backup that none of the known passwords opens; std::nullopt when
// the user gives none.
using BackupPasswordQuestion = std::function<std::optional<std::string>()>;

// Restores the backup over the default database file, but only a copy proven whole: a copy is
// made beside the default file and opened with, in turn, the built-in password, the one
// remembered for the default file and the one of the connection that is open (a backup carries
// the password of the database it came from); when none opens it, `ask_password` is asked
// once. A copy that opens and passes the quick check replaces the default file, which is then
// opened on the connection with that password, shows the current query's records again and
// becomes the current database. Otherwise the default file, the connection and the grid stay
// as they were: a backup that is missing, that no password opens (backup_unreadable), that
// fails the check (backup_damaged), or that is no whole database or cannot be copied (failed).
RestoreResult restore_backup(ProgramContext& context, BackupKind kind,
                             const BackupPasswordQuestion& ask_password = {});

}  // namespace vn
