// The program's one connection to the attendance database: an SQLCipher file, its database
// password as the key. Statements are written in the Jet dialect the program uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/field_value.h"
#include "platform/db/jet_sql.h"
#include "platform/db/record_store.h"
#include "platform/db/sqlite_file.h"

struct sqlite3_stmt;

namespace vn {

class AttendanceDb;

// The records one query found, closed when the handle goes out of scope. An empty handle (false)
// stands for a failed query. A handle must not outlive its connection; once the connection is
// closed or reopened it reads as an empty record set.
class RecordSet {
 public:
  RecordSet() = default;
  ~RecordSet() { close(); }
  RecordSet(RecordSet&& other) noexcept;
  RecordSet& operator=(RecordSet&& other) noexcept;
  RecordSet(const RecordSet&) = delete;
  RecordSet& operator=(const RecordSet&) = delete;

  explicit operator bool() const { return id_ != 0; }
  // Gives the records back before the end of the scope; harmless on an empty handle.
  void close();

 private:
  friend class AttendanceDb;
  RecordSet(AttendanceDb* db, std::uint64_t id) : db_(db), id_(id) {}

  AttendanceDb* db_ = nullptr;
  std::uint64_t id_ = 0;
};

// What the layer adds to a file beside a table (the triggers that hold its columns to their
// types, the name index) is named with this prefix. No table may take a name beginning with it,
// in any letter case: Jet allows no "!" in a name, so no name a Jet file could hold is lost.
inline constexpr std::string_view kLayerObjectPrefix = "vn!";

// A table name the layer never makes: one beginning "sqlite_" (SQLite keeps those) or
// kLayerObjectPrefix, ASCII case ignored.
bool is_reserved_table_name(std::string_view name);

// "ODBC;DBQ=<path>;DefaultDir=<folder>;Driver={Microsoft Access Driver (*.mdb)};FIL=MS Access"
// then ";UID=<user>" and ";PWD=<password>" when given, and a closing ";". A value holding ";"
// or beginning with a quote is put in double quotes, inner double quotes doubled. The folder is
// the part before the last "/" and is left out when there is none. It names the password: never
// show, log or store it.
std::string build_connection_text(std::string_view path, std::string_view user,
                                  std::string_view password);

class AttendanceDb {
 public:
  AttendanceDb();
  ~AttendanceDb();
  AttendanceDb(const AttendanceDb&) = delete;
  AttendanceDb& operator=(const AttendanceDb&) = delete;

  // Opens an existing file with its password. The new connection is opened (and the password
  // proved by reading the file) before the old one is closed; on failure the old one stays.
  // The user name has no meaning for this driver. A table that another program made without
  // the layer's triggers gets them here, so that its number columns and VARCHAR(n) limits
  // refuse what a table of the layer refuses; values already stored stay as they are.
  // (Its texts compare without ASCII case through the statements, see translate_jet_sql.)
  bool db_open(const std::string& path, const std::string& user = "",
               const std::string& password = "");
  // Closes the connection and all of its record sets; harmless when none is open.
  void db_close();
  bool is_open() const;
  std::string open_path() const;
  // The password the open connection was opened with (empty when none is open): the one that
  // proved the file, for listing or reopening that same file. Never show, log or store it.
  std::string open_password() const;

  // Runs a SELECT (or a bare table name) and keeps all of its records; an empty handle when the
  // statement fails, the text is empty or no connection is open. "?" take the values in order.
  RecordSet db_query(std::string_view sql, const std::vector<std::string>& params = {});
  // Runs one statement with its "?" values (as texts; number columns convert a numeric text and
  // refuse any other). false for an empty or failed statement, a value count that does not
  // match, or no connection.
  bool db_execute(std::string_view sql, const std::vector<std::string>& params = {});

  // A record set is on its first record after the query. at_end and before_start are true for
  // an empty handle, a closed one or one of another connection, an empty record set, and when
  // no connection is open.
  void move_first(const RecordSet& rs);
  void move_next(const RecordSet& rs);
  void move_previous(const RecordSet& rs);
  void move_last(const RecordSet& rs);
  bool at_end(const RecordSet& rs) const;
  bool before_start(const RecordSet& rs) const;
  int field_count(const RecordSet& rs) const;
  // How many records the set holds; 0 for an empty, closed or unknown handle.
  std::int64_t record_count(const RecordSet& rs) const;
  // A field of the current record by 1-based position or exact column name (case included);
  // empty when there is no such field or no current record.
  FieldValue field(const RecordSet& rs, int position) const;
  FieldValue field(const RecordSet& rs, std::string_view name) const;
  // The same into `out`, reusing its text buffer: for loops over many records.
  bool read_field(const RecordSet& rs, int position, FieldValue& out) const;
  // Closes every record set of the connection; their handles then read as empty.
  void close_all_record_sets();
  // How many record sets are open: a handle closes its own, so this stays small.
  std::size_t open_record_sets() const;

  // Statements between begin_transaction and commit_transaction are stored together or not at
  // all: a rollback, a failed commit, closing the connection or the program being killed drops
  // them. One transaction at a time; begin fails while one is open or no connection is.
  bool begin_transaction();
  bool commit_transaction();
  void rollback_transaction();

  // Gives the table the value rules db_open gives every table it finds, when it lacks them: a
  // table another program made while this connection was open. Nothing when none is open.
  void add_value_rules(std::string_view table);

  // True when no table of this name can be made in the open file although Jet could make one:
  // a reserved name, or one that an index of the file holds (the layer's own in files written
  // before its objects had their prefix).
  bool table_name_unavailable(std::string_view name) const;

  // Folds the write-ahead log into the database file, so that a plain copy of the file holds
  // every change. Call before copying an open database file.
  bool db_checkpoint();
  // What went wrong in the last failed call, for diagnostics; never holds a password.
  std::string last_error() const;

 private:
  friend class RecordSet;
  struct Records;
  Records* find(const RecordSet& rs) const;
  void close_record_set(std::uint64_t id);
  bool run_statement(const std::string& sql, const std::vector<std::string>& params);
  bool prepare(const std::string& sql, const std::vector<std::string>& params, sqlite3_stmt*& stmt);
  struct TableRules;
  bool create_table(const TranslatedSql& translated, const std::vector<std::string>& params);
  bool install_table_rules(const TableRules& rules);
  void give_every_table_its_rules();
  void give_table_its_rules(const std::string& table);
  bool all_or_nothing(const std::function<bool()>& body);
  std::string unused_schema_name(const std::string& base);
  void note_error();

  mutable std::mutex mutex_;
  SqliteFile db_;
  std::string path_;
  std::string password_;
  BlockPool pool_;  // before the record sets, which give their blocks back to it
  std::vector<std::unique_ptr<Records>> record_sets_;
  std::uint64_t next_id_ = 1;  // never reused: a stale handle cannot reach a newer set
  std::string last_error_;
};

// A transaction rolled back when it goes out of scope uncommitted, so every early return of a
// group of statements leaves the file as it was.
class DbTransaction {
 public:
  explicit DbTransaction(AttendanceDb& db) : db_(db), active_(db.begin_transaction()) {}
  ~DbTransaction() {
    if (active_) db_.rollback_transaction();
  }
  DbTransaction(const DbTransaction&) = delete;
  DbTransaction& operator=(const DbTransaction&) = delete;

  bool active() const { return active_; }
  // false when the transaction never began or its commit failed (it is then rolled back).
  bool commit() {
    if (!active_) return false;
    active_ = false;
    if (db_.commit_transaction()) return true;
    db_.rollback_transaction();
    return false;
  }

 private:
  AttendanceDb& db_;
  bool active_;
};

}  // namespace vn
