// Whole-file copies of the attendance database: saving a copy under another name, the manual
// backup, and restoring a backup over the default database file. Qt-free.
//
// Every copy is written to a temporary file beside its target, synced and then renamed over the
// target, so a copy that fails half-way never takes the place of a good file; one that a kill
// left behind goes at the next copy to that target or the next start-up.
#pragma once

#include <string>
#include <string_view>

namespace vn {

class AttendanceDb;
struct ProgramContext;

// The default database file in the program folder.
inline constexpr std::string_view kDefaultDatabaseName = "lumosj.mdb";

// The four backups in the program folder. Only the manual one is written by the program.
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

// Removes the temporary files that copies and settings writes of a killed program left in the
// program folder and beside the current database. Run at start-up.
void remove_stale_temporary_files(const ProgramContext& context);

enum class RestoreResult { restored, backup_missing, failed };

// Copies the backup over the default database file and opens that on the connection with, in
// turn, the built-in password, the one remembered for it and the one of the connection that was
// open; shows the current query's records again and makes it the current database. When none of
// them opens it, the connection stays closed. A missing backup, or one that is not a whole
// database or cannot be read, changes nothing.
RestoreResult restore_backup(ProgramContext& context, BackupKind kind);

}  // namespace vn
