/*
 * Keeps one SQLCipher database behind an interface that takes Jet SQL, translates it and runs it
 * with values bound as text. Queries are read completely into memory and handed out as RecordSet
 * handles, which carry only an id; moving and reading look that id up among the open sets.
 * Triggers, and an index on the name column, are added beside tables so that column rules hold for
 * later writes. One mutex guards the connection, the record sets and the last error: public
 * methods take it, and the private helpers expect it to be held.
 */
#include "platform/db/attendance_db.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/text/text.h"

namespace vn {
namespace {

// Quotes a value only when it holds a semicolon or begins with a quote, and doubles the double
// quotes inside. So a;b becomes "a;b", while a"b passes unchanged.
std::string connection_value(std::string_view value) {
  const bool needs_quotes = value.find(';') != std::string_view::npos ||
                            (!value.empty() && (value[0] == '"' || value[0] == '\''));
  if (!needs_quotes) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// The kind a column's declared type gives its values; empty for an expression column, whose
// values keep the kind SQLite gives them.
FieldKind declared_kind(const char* decltype_text) {
  if (decltype_text == nullptr) return FieldKind::empty;
  // Cut at the bracket, without spaces and in upper case, so that "Decimal (10, 2)" compares as
  // DECIMAL.
  std::string t;
  for (const char* p = decltype_text; *p != '\0' && *p != '('; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p)))
      t += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  if (t == "REAL" || t == "SINGLE" || t == "FLOAT4" || t == "IEEESINGLE") return FieldKind::float32;
  if (t == "INTEGER" || t == "INT" || t == "LONG" || t == "INTEGER4" || t == "SMALLINT" ||
      t == "SHORT" || t == "INTEGER2" || t == "BYTE" || t == "TINYINT" || t == "INTEGER1" ||
      t == "COUNTER")
    return FieldKind::int32;
  if (t == "DOUBLE" || t == "FLOAT" || t == "FLOAT8" || t == "IEEEDOUBLE" || t == "NUMBER" ||
      t == "CURRENCY" || t == "MONEY" || t == "DECIMAL" || t == "NUMERIC")
    return FieldKind::float64;
  // Any other declared type, such as VARCHAR(50) or DATETIME, is read as text.
  return FieldKind::text;
}

// Frees a prepared statement on every path.
struct StatementGuard {
  sqlite3_stmt* stmt = nullptr;
  // sqlite3_finalize accepts null, so a guard whose statement was never prepared does no harm.
  ~StatementGuard() { sqlite3_finalize(stmt); }
};

// Every row of a statement that takes at most one text value, its fields as texts.
std::vector<std::vector<std::string>> read_rows(sqlite3* db, const std::string& sql,
                                                const std::string* value = nullptr) {
  // A statement that cannot be prepared gives no rows, which callers cannot tell from an empty
  // result.
  std::vector<std::vector<std::string>> rows;
  StatementGuard guard;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &guard.stmt, nullptr) != SQLITE_OK) return rows;
  // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the value must live until
  // the statement is finalized; the caller's string does.
  if (value != nullptr)
    sqlite3_bind_text(guard.stmt, 1, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
  while (sqlite3_step(guard.stmt) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int c = 0; c < sqlite3_column_count(guard.stmt); ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(guard.stmt, c));
      // NULL comes back as an empty text.
      row.emplace_back(text != nullptr ? text : "");
    }
  }
  return rows;
}

}  // namespace

std::string build_connection_text(std::string_view path, std::string_view user,
                                  std::string_view password) {
  // For the path /data/a.mdb the text begins ODBC;DBQ=/data/a.mdb;DefaultDir=/data and ends with a
  // semicolon; user and password appear only when they are not empty.
  std::string text = "ODBC;DBQ=" + connection_value(path);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos)
    text += ";DefaultDir=" + connection_value(path.substr(0, slash));
  text += ";Driver={Microsoft Access Driver (*.mdb)};FIL=MS Access";
  if (!user.empty()) text += ";UID=" + connection_value(user);
  if (!password.empty()) text += ";PWD=" + connection_value(password);
  return text + ";";
}

// One query result held in memory with its cursor. For 3 rows the position runs from -1 to 3, and
// only 0 to 2 name a record.
struct AttendanceDb::Records {
  Records(std::size_t columns, BlockPool& pool) : store(columns, pool) {}

  std::uint64_t id = 0;
  std::vector<std::string> names;
  RecordStore store;
  std::ptrdiff_t position = 0;  // -1 before the first record, rows after the last

  std::ptrdiff_t rows() const { return static_cast<std::ptrdiff_t>(store.rows()); }
  bool has_current() const { return position >= 0 && position < rows(); }
};

// The source is left with id 0, so only one handle closes the set.
RecordSet::RecordSet(RecordSet&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), id_(std::exchange(other.id_, 0)) {}

// The set held so far is closed before the other is taken over; without the self check, assigning
// a handle to itself would close its own records.
RecordSet& RecordSet::operator=(RecordSet&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

// Calls into the database object while the id is set, so that object must still exist then.
// Repeated calls do nothing, because the id is cleared.
void RecordSet::close() {
  if (id_ != 0) db_->close_record_set(id_);
  db_ = nullptr;
  id_ = 0;
}

AttendanceDb::AttendanceDb() = default;

AttendanceDb::~AttendanceDb() { db_close(); }

bool AttendanceDb::db_open(const std::string& path, const std::string& user,
                           const std::string& password) {
  (void)user;
  // Opened before the lock is taken and before anything is replaced: when this fails, the database
  // that was open stays open with its record sets.
  SqliteFile file = open_database_file(path, password, OpenMode::existing);
  std::lock_guard lock(mutex_);
  if (!file) {
    last_error_ = "the file cannot be opened with this password";
    return false;
  }
  // A statement that reported success has reached the log through write(), so it survives the
  // program being killed; NORMAL syncs at checkpoints only, which keeps one-statement
  // transactions cheap. A power loss may drop the last commits but never breaks the file.
  exec_sql(file.get(), "PRAGMA journal_mode=WAL");
  exec_sql(file.get(), "PRAGMA synchronous=NORMAL");
  // Results of the previous database go with it; handles still pointing to them find nothing
  // afterwards.
  record_sets_.clear();
  db_ = std::move(file);
  path_ = path;
  password_ = password;
  // Must follow the assignment of db_, which the rule helpers work on.
  give_every_table_its_rules();
  return true;
}

void AttendanceDb::db_close() {
  std::lock_guard lock(mutex_);
  // The stores in the record sets were built on pool_, so they are dropped before the pool is
  // cleared.
  record_sets_.clear();
  db_.reset();
  pool_.clear();
  path_.clear();
  password_.clear();
}

bool AttendanceDb::is_open() const {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(db_);
}

std::string AttendanceDb::open_path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::string AttendanceDb::open_password() const {
  std::lock_guard lock(mutex_);
  return password_;
}

// A successful call does not clear this text, so it is meaningful only directly after a failure.
std::string AttendanceDb::last_error() const {
  std::lock_guard lock(mutex_);
  return last_error_;
}

// sqlite3_errmsg describes the latest call on the connection, so this must run before any other
// SQLite call.
void AttendanceDb::note_error() { last_error_ = db_ ? sqlite3_errmsg(db_.get()) : "not open"; }

// The statement may already be set when this returns false, for example after a count mismatch, so
// the caller passes the pointer of a StatementGuard. The params must outlive the stepping, as they
// are bound without a copy.
bool AttendanceDb::prepare(const std::string& sql, const std::vector<std::string>& params,
                           sqlite3_stmt*& stmt) {
  const char* tail = nullptr;
  // Empty text or a lone comment prepares without an error yet yields no statement, hence the null
  // test.
  if (sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) !=
          SQLITE_OK ||
      stmt == nullptr) {
    note_error();
    return false;
  }
  // One statement per call, as Jet takes it.
  for (; tail != nullptr && *tail != '\0'; ++tail) {
    // Spaces and further semicolons may follow the statement; anything else, even a comment, is
    // refused.
    if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
      last_error_ = "more than one statement";
      return false;
    }
  }
  // SQLite reports the highest parameter index, so a statement using ?1 twice needs one value, not
  // two.
  if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(params.size())) {
    last_error_ = "the number of values does not match the statement";
    return false;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    // Parameter numbers start at 1. Every value goes in as text, and the affinity of the column it
    // is stored in turns "8" into 8.
    if (sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                          static_cast<int>(params[i].size()), SQLITE_STATIC) != SQLITE_OK) {
      note_error();
      return false;
    }
  }
  return true;
}

bool AttendanceDb::run_statement(const std::string& sql, const std::vector<std::string>& params) {
  StatementGuard guard;
  if (!prepare(sql, params, guard.stmt)) return false;
  int rc;
  // Rows are discarded, but stepping must go on until SQLITE_DONE for the statement to finish.
  while ((rc = sqlite3_step(guard.stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    note_error();
    return false;
  }
  return true;
}

// Tries base, base_1, base_2 and so on, ignoring case as SQLite does for its object names.
std::string AttendanceDb::unused_schema_name(const std::string& base) {
  for (int n = 0;; ++n) {
    const std::string name = n == 0 ? base : base + "_" + std::to_string(n);
    // A statement that cannot be prepared finds nothing either.
    if (read_rows(db_.get(), "SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE", &name)
            .empty())
      return name;
  }
}

// What the layer keeps beside one table so that Jet's column rules hold for it.
struct AttendanceDb::TableRules {
  std::string table;
  // Runs parallel to number_ranges: entry i of both describes the same column, so they must be
  // filled together.
  std::vector<std::string> number_columns;
  std::vector<std::pair<double, double>> number_ranges;  // low > high: no range
  // Held by triggers only for a table another program made; a table of the layer has its
  // CHECK constraints.
  std::vector<std::pair<std::string, int>> text_limits;
  bool name_index = false;

  // The ranges need no test of their own, since they only exist beside number columns.
  bool empty() const { return number_columns.empty() && text_limits.empty() && !name_index; }
};

namespace {

const std::string kNameColumn = "姓名";

// The condition under which a trigger refuses the new row. A CHECK constraint would see the
// value before the column's affinity converts "8" to 8; an AFTER trigger sees what was stored.
// Values beyond what the type holds are refused as well, instead of coming back changed. An
// update is held to the rules for the columns it changes, so that a value another program
// stored does not block edits of the rest of its record.
std::string refusal_condition(const std::vector<std::string>& number_columns,
                              const std::vector<std::pair<double, double>>& number_ranges,
                              const std::vector<std::pair<std::string, int>>& text_limits,
                              bool update) {
  std::string when;
  // Joins the tests with OR, each in brackets, so one bad column is enough to refuse the row. For
  // updates IS NOT is used instead of <>, because it also sees a change from or to NULL.
  const auto refuse = [&](const std::string& column, const std::string& test) {
    std::string term = test;
    if (update)
      term = "NEW." + sqlite_identifier(column) + " IS NOT OLD." + sqlite_identifier(column) +
             " AND (" + term + ")";
    if (!when.empty()) when += " OR ";
    when += "(" + term + ")";
  };
  for (std::size_t i = 0; i < number_columns.size(); ++i) {
    const std::string value = "NEW." + sqlite_identifier(number_columns[i]);
    std::string test = "typeof(" + value + ") NOT IN ('integer','real','null')";
    const auto [low, high] = number_ranges[i];
    if (low <= high) {
      char bounds[80];
      // 17 significant digits carry a double through text without changing it.
      std::snprintf(bounds, sizeof bounds, " NOT BETWEEN %.17g AND %.17g", low, high);
      // NULL passes: typeof gives 'null', and NULL NOT BETWEEN yields NULL, which does not fire
      // the trigger. With the range 0 to 255, 300 is refused by this part and the text "abc" by
      // the typeof test.
      test += " OR " + value + bounds;
    }
    refuse(number_columns[i], test);
  }
  for (const auto& [column, limit] : text_limits)
    refuse(column, "length(NEW." + sqlite_identifier(column) + ") > " + std::to_string(limit));
  return when;
}

// The prefix is in lower case.
bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a name shorter than the prefix simply compares
  // unequal.
  return ascii_case_key(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

bool is_reserved_table_name(std::string_view name) {
  return starts_with_ascii_nocase(name, "sqlite_") ||
         starts_with_ascii_nocase(name, kLayerObjectPrefix);
}

// Runs the body inside a savepoint, which works both inside a transaction the caller has opened
// and outside one, where a plain BEGIN would fail in the first case.
bool AttendanceDb::all_or_nothing(const std::function<bool()>& body) {
  if (!exec_sql(db_.get(), "SAVEPOINT vn_schema")) {
    note_error();
    return false;
  }
  const bool ok = body();
  if (!ok) {
    // Kept across the rollback so that the caller sees why the body failed.
    const std::string error = last_error_;
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; the RELEASE below
    // removes it on both paths.
    exec_sql(db_.get(), "ROLLBACK TO vn_schema");
    last_error_ = error;
  }
  exec_sql(db_.get(), "RELEASE vn_schema");
  return ok;
}

// Adds an insert trigger, an update trigger and the name index as far as the rules ask for them. A
// failure may leave some of them behind, so call it inside all_or_nothing.
bool AttendanceDb::install_table_rules(const TableRules& rules) {
  const std::string table = sqlite_identifier(rules.table);
  for (const bool update : {false, true}) {
    const std::string when =
        refusal_condition(rules.number_columns, rules.number_ranges, rules.text_limits, update);
    // Whether the condition is empty depends on the columns and not on the event, so there is no
    // update trigger to write either.
    if (when.empty()) break;
    const char* event = update ? "UPDATE" : "INSERT";
    const std::string name =
        unused_schema_name(std::string(kLayerObjectPrefix) + event + "!" + rules.table);
    // Names cannot be bound as parameters in a CREATE statement, so they are quoted into the text.
    // RAISE(ABORT) undoes the whole statement that stored the value, not just the one row.
    if (!run_statement("CREATE TRIGGER " + sqlite_identifier(name) + " AFTER " + event + " ON " +
                           table + " WHEN " + when +
                           " BEGIN SELECT RAISE(ABORT, 'a value its column does not take'); END",
                       {}))
      return false;
  }
  if (!rules.name_index) return true;
  // Sheets are read employee by employee; the index is ours, not part of the sheet's schema.
  // Partial, so that only a condition on the name can use it: a plain scan of the names must
  // still return the records in their own order, as a sheet without the index does.
  const std::string name =
      unused_schema_name(std::string(kLayerObjectPrefix) + "name_index!" + rules.table);
  // A condition such as name = ? can be true only for a name that is not NULL, which is what lets
  // SQLite use the partial index for it.
  const std::string column = sqlite_identifier(kNameColumn);
  return run_statement("CREATE INDEX " + sqlite_identifier(name) + " ON " + table + " (" + column +
                           " COLLATE NOCASE) WHERE " + column + " IS NOT NULL",
                       {});
}

bool AttendanceDb::create_table(const TranslatedSql& translated,
                                const std::vector<std::string>& params) {
  if (is_reserved_table_name(translated.table_name)) {
    last_error_ = "the name is kept for the database's own objects";
    return false;
  }
  // Length limits are not passed on here, because the table's own CHECK constraints hold them. The
  // index is added only when a text column is named exactly 姓名.
  TableRules rules;
  rules.table = translated.table_name;
  rules.number_columns = translated.number_columns;
  rules.number_ranges = translated.number_ranges;
  rules.name_index = std::find(translated.text_columns.begin(), translated.text_columns.end(),
                               kNameColumn) != translated.text_columns.end();
  // The table, its triggers and the name index go in together or not at all.
  return all_or_nothing(
      [&] { return run_statement(translated.sql, params) && install_table_rules(rules); });
}

void AttendanceDb::give_every_table_its_rules() {
  // The underscore is a LIKE wildcard, so it is escaped to skip only names that really begin with
  // sqlite_.
  const auto tables = read_rows(db_.get(),
                                "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  for (const auto& row : tables) give_table_its_rules(row[0]);
}

void AttendanceDb::give_table_its_rules(const std::string& table) {
  // Objects of the layer, or the triggers it wrote before its objects had their prefix.
  const std::string prefix(kLayerObjectPrefix);
  // substr compares the prefix literally, where LIKE would ignore case and treat an underscore as
  // any character. The 11 is the length of 'vn_numbers_'.
  const auto ours = read_rows(db_.get(),
                              "SELECT 1 FROM sqlite_master WHERE type IN ('trigger', 'index') AND "
                              "tbl_name = ?1 COLLATE NOCASE AND (substr(name, 1, " +
                                  std::to_string(prefix.size()) + ") = '" + prefix +
                                  "' OR substr(name, 1, 11) = 'vn_numbers_')",
                              &table);
  // One object is enough to skip the table, so opening the same file again does not add the rules
  // twice.
  if (!ours.empty()) return;
  TableRules rules;
  rules.table = table;
  // cid, name, type, notnull, dflt_value, pk
  for (const auto& column :
       read_rows(db_.get(), "PRAGMA table_info(" + sqlite_identifier(table) + ")")) {
    // The declared type is read from index 2 and the key mark from index 5, so a shorter row
    // cannot be used.
    if (column.size() < 6) continue;
    const JetColumnType type = jet_column_type(column[2]);
    // The key is numbered by the database.
    if (type.kind == JetColumnType::Kind::number && column[5] == "0") {
      rules.number_columns.push_back(column[1]);
      rules.number_ranges.push_back(type.range);
    } else if (type.kind == JetColumnType::Kind::text) {
      // A limit of 0 or less means the length is not restricted, so no test is written for it.
      if (type.length_limit > 0) rules.text_limits.emplace_back(column[1], type.length_limit);
      if (column[1] == kNameColumn) rules.name_index = true;
    }
  }
  // A file that cannot be written keeps its tables as they are; writes to it fail anyway.
  if (!rules.empty()) all_or_nothing([&] { return install_table_rules(rules); });
}

// Gives one existing table its rules; does nothing when no database is open, the table is not
// found or its name is reserved.
void AttendanceDb::add_value_rules(std::string_view table) {
  std::lock_guard lock(mutex_);
  if (!db_) return;
  const std::string name(table);
  const auto found = read_rows(db_.get(),
                               "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                               "name = ?1 COLLATE NOCASE",
                               &name);
  // Uses the spelling stored in the schema rather than the caller's, as the lookup ignores case.
  if (!found.empty() && !is_reserved_table_name(found[0][0])) give_table_its_rules(found[0][0]);
}

// Besides reserved names only index names are reported, because SQLite refuses a table named like
// an existing index. An existing table does not count here.
bool AttendanceDb::table_name_unavailable(std::string_view name) const {
  if (is_reserved_table_name(name)) return true;
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  const std::string text(name);
  return !read_rows(db_.get(),
                    "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE",
                    &text)
              .empty();
}

bool AttendanceDb::db_execute(std::string_view sql, const std::vector<std::string>& params) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    last_error_ = "not open";
    return false;
  }
  TranslatedSql translated;
  if (!translate_jet_sql(sql, false, translated)) {
    last_error_ = "the statement cannot be read";
    return false;
  }
  // Table creation takes its own path so that the rules are installed together with the table.
  if (translated.creates_table) return create_table(translated, params);
  return run_statement(translated.sql, params);
}

// Reads the whole result before returning, so the records stay as they were read even if the
// tables change later. An invalid handle is returned on failure, and last_error tells why.
RecordSet AttendanceDb::db_query(std::string_view sql, const std::vector<std::string>& params) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    last_error_ = "not open";
    return {};
  }
  TranslatedSql translated;
  if (!translate_jet_sql(sql, true, translated)) {
    last_error_ = "the statement cannot be read";
    return {};
  }
  StatementGuard guard;
  if (!prepare(translated.sql, params, guard.stmt)) return {};
  sqlite3_stmt* stmt = guard.stmt;
  const int columns = sqlite3_column_count(stmt);
  // Checked before the first step, so a statement without result columns, such as an UPDATE, is
  // refused without having run.
  if (columns == 0) {
    last_error_ = "the statement returns no records";
    return {};
  }
  auto records = std::make_unique<Records>(static_cast<std::size_t>(columns), pool_);
  // Worked out once per column, since the declared type is the same for every row.
  std::vector<FieldKind> kinds(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    records->names.emplace_back(name != nullptr ? name : "");
    kinds[static_cast<std::size_t>(c)] = declared_kind(sqlite3_column_decltype(stmt, c));
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    RecordStore::Cell* row = records->store.add_row();
    for (int c = 0; c < columns; ++c)
      records->store.store(row[c], stmt, c, kinds[static_cast<std::size_t>(c)]);
  }
  // An error halfway discards the rows read so far; a partial result is not handed out.
  if (rc != SQLITE_DONE) {
    note_error();
    return {};
  }
  records->position = 0;
  records->id = next_id_++;
  const std::uint64_t id = records->id;
  record_sets_.push_back(std::move(records));
  return RecordSet(this, id);
}

// The pointer is valid only while the caller holds the lock. A handle of another database, a
// closed set or a closed database gives null, which callers treat as an empty result.
AttendanceDb::Records* AttendanceDb::find(const RecordSet& rs) const {
  if (rs.db_ != this || rs.id_ == 0 || !db_) return nullptr;
  for (const auto& records : record_sets_)
    if (records->id == rs.id_) return records.get();
  return nullptr;
}

void AttendanceDb::move_first(const RecordSet& rs) {
  std::lock_guard lock(mutex_);
  if (Records* r = find(rs)) r->position = 0;
}

void AttendanceDb::move_next(const RecordSet& rs) {
  std::lock_guard lock(mutex_);
  Records* r = find(rs);
  // Stops one past the last record: with 3 rows the position stays at 3 however often this is
  // called.
  if (r != nullptr && r->position < r->rows()) ++r->position;
}

void AttendanceDb::move_previous(const RecordSet& rs) {
  std::lock_guard lock(mutex_);
  Records* r = find(rs);
  // Stops at -1; from the position after the last record it steps back onto the last one.
  if (r != nullptr && r->position >= 0) --r->position;
}

void AttendanceDb::move_last(const RecordSet& rs) {
  std::lock_guard lock(mutex_);
  Records* r = find(rs);
  if (r != nullptr) r->position = r->rows() == 0 ? 0 : r->rows() - 1;
}

// True for an unknown or empty set too, so a loop that runs until the end stops at once.
bool AttendanceDb::at_end(const RecordSet& rs) const {
  std::lock_guard lock(mutex_);
  const Records* r = find(rs);
  return r == nullptr || r->rows() == 0 || r->position >= r->rows();
}

// An empty set is before its start and at its end at the same time.
bool AttendanceDb::before_start(const RecordSet& rs) const {
  std::lock_guard lock(mutex_);
  const Records* r = find(rs);
  return r == nullptr || r->rows() == 0 || r->position < 0;
}

int AttendanceDb::field_count(const RecordSet& rs) const {
  std::lock_guard lock(mutex_);
  const Records* r = find(rs);
  return r == nullptr ? 0 : static_cast<int>(r->store.columns());
}

std::int64_t AttendanceDb::record_count(const RecordSet& rs) const {
  std::lock_guard lock(mutex_);
  const Records* r = find(rs);
  return r == nullptr ? 0 : r->rows();
}

// Positions count from 1. The output is reset first, so a false result leaves an empty value; a
// NULL field returns true with the kind empty.
bool AttendanceDb::read_field(const RecordSet& rs, int position, FieldValue& out) const {
  std::lock_guard lock(mutex_);
  out.kind = FieldKind::empty;
  out.number = 0;
  out.text.clear();
  const Records* r = find(rs);
  if (r == nullptr || !r->has_current() || position < 1 ||
      static_cast<std::size_t>(position) > r->store.columns())
    return false;
  const RecordStore::Cell& cell =
      r->store.cell(static_cast<std::size_t>(r->position), static_cast<std::size_t>(position - 1));
  out.kind = cell.kind;
  if (cell.kind == FieldKind::text)
    out.text.assign(cell.text, cell.length);
  else if (cell.kind != FieldKind::empty)
    out.number = cell.number;
  return true;
}

FieldValue AttendanceDb::field(const RecordSet& rs, int position) const {
  FieldValue value;
  read_field(rs, position, value);
  return value;
}

// Matches the column name exactly, including case, and takes the first of several equal names. An
// unknown name gives an empty value.
FieldValue AttendanceDb::field(const RecordSet& rs, std::string_view name) const {
  int position = 0;
  {
    // The inner block releases the lock before field() by position takes it again.
    std::lock_guard lock(mutex_);
    if (const Records* r = find(rs)) {
      const auto it = std::find(r->names.begin(), r->names.end(), name);
      if (it != r->names.end()) position = static_cast<int>(it - r->names.begin()) + 1;
    }
  }
  return position == 0 ? FieldValue{} : field(rs, position);
}

void AttendanceDb::close_record_set(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(record_sets_, [id](const auto& records) { return records->id == id; });
}

// Handles still held by callers stay usable but behave like empty sets from here on.
void AttendanceDb::close_all_record_sets() {
  std::lock_guard lock(mutex_);
  record_sets_.clear();
}

std::size_t AttendanceDb::open_record_sets() const {
  std::lock_guard lock(mutex_);
  return record_sets_.size();
}

bool AttendanceDb::begin_transaction() {
  std::lock_guard lock(mutex_);
  // Autocommit is off while a transaction is open, and SQLite does not nest BEGIN.
  if (!db_ || !sqlite3_get_autocommit(db_.get())) {
    last_error_ = db_ ? "a transaction is already open" : "not open";
    return false;
  }
  // IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not at
  // the first change.
  if (!exec_sql(db_.get(), "BEGIN IMMEDIATE")) {
    note_error();
    return false;
  }
  return true;
}

bool AttendanceDb::commit_transaction() {
  std::lock_guard lock(mutex_);
  if (!db_ || !exec_sql(db_.get(), "COMMIT")) {
    note_error();
    return false;
  }
  return true;
}

// Does nothing without an open transaction, so it can follow a failed commit whether or not SQLite
// has already rolled back.
void AttendanceDb::rollback_transaction() {
  std::lock_guard lock(mutex_);
  if (db_ && !sqlite3_get_autocommit(db_.get())) exec_sql(db_.get(), "ROLLBACK");
}

bool AttendanceDb::db_checkpoint() {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  // TRUNCATE copies the whole log into the main file and cuts the log to zero bytes. It fails
  // while a transaction is open on this connection or another connection blocks it.
  if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
      SQLITE_OK) {
    note_error();
    return false;
  }
  return true;
}

}  // namespace vn
