// The program's one connection to the attendance database: an SQLCipher file, its database
// password as the key. Statements are written in the Jet dialect the program uses.
#pragma once

#include <cstddef>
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

// A record-set handle; 0 stands for none (a failed query).
using RecordSet = int;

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
  // The user name has no meaning for this driver.
  bool db_open(const std::string& path, const std::string& user = "",
               const std::string& password = "");
  // Closes the connection and all of its record sets; harmless when none is open.
  void db_close();
  bool is_open() const;
  std::string open_path() const;

  // Runs a SELECT (or a bare table name) and keeps all of its records; 0 when the statement
  // fails, the text is empty or no connection is open. "?" take the values in order.
  RecordSet db_query(std::string_view sql, const std::vector<std::string>& params = {});
  // Runs one statement with its "?" values (as texts; number columns convert a numeric text and
  // refuse any other). false for an empty or failed statement, a value count that does not
  // match, or no connection.
  bool db_execute(std::string_view sql, const std::vector<std::string>& params = {});

  // A record set is on its first record after the query. at_end and before_start are true for
  // a 0 handle, an unknown handle, an empty record set, and when no connection is open.
  void move_first(RecordSet rs);
  void move_next(RecordSet rs);
  void move_previous(RecordSet rs);
  void move_last(RecordSet rs);
  bool at_end(RecordSet rs) const;
  bool before_start(RecordSet rs) const;
  int field_count(RecordSet rs) const;
  // How many records the set holds; 0 for a 0 or unknown handle.
  std::int64_t record_count(RecordSet rs) const;
  // A field of the current record by 1-based position or exact column name (case included);
  // empty when there is no such field or no current record.
  FieldValue field(RecordSet rs, int position) const;
  FieldValue field(RecordSet rs, std::string_view name) const;
  // The same into `out`, reusing its text buffer: for loops over many records.
  bool read_field(RecordSet rs, int position, FieldValue& out) const;
  // Closes one record set; 0 closes all of them.
  void close_record_set(RecordSet rs);

  // Folds the write-ahead log into the database file, so that a plain copy of the file holds
  // every change. Call before copying an open database file.
  bool db_checkpoint();
  // What went wrong in the last failed call, for diagnostics; never holds a password.
  std::string last_error() const;

 private:
  struct Records;
  Records* find(RecordSet rs) const;
  bool run_statement(const std::string& sql, const std::vector<std::string>& params);
  bool prepare(const std::string& sql, const std::vector<std::string>& params, sqlite3_stmt*& stmt);
  bool create_table(const TranslatedSql& translated, const std::vector<std::string>& params);
  std::string unused_schema_name(const std::string& base);
  void note_error();

  mutable std::mutex mutex_;
  SqliteFile db_;
  std::string path_;
  BlockPool pool_;  // before the record sets, which give their blocks back to it
  std::vector<std::unique_ptr<Records>> record_sets_;
  RecordSet next_handle_ = 1;
  std::string last_error_;
};

}  // namespace vn
