// The Jet SQL the program writes, rewritten for SQLite before it is prepared.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vn {

// "[" + name with every "]" doubled + "]": a table or column name inside a statement.
std::string bracketed_identifier(std::string_view name);
// "'" + text with every "'" doubled + "'": a text literal inside a statement.
std::string quoted_literal(std::string_view text);

// One Jet statement in SQLite form. A CREATE TABLE also says which of its columns hold
// numbers, so that the layer can make them refuse texts that are not numbers.
struct TranslatedSql {
  std::string sql;
  bool creates_table = false;
  std::string table_name;                   // unquoted, for a CREATE TABLE
  std::vector<std::string> number_columns;  // unquoted
  // Beside each number column: the range its type holds (a Jet Long, Integer, Byte, Single or
  // Double); low > high when the type sets none.
  std::vector<std::pair<double, double>> number_ranges;
  std::vector<std::string> text_columns;  // unquoted
};

// Bracketed names ("]]" inside them) become SQLite back-quoted names, Jet's double-quoted
// texts become SQLite text literals, and the column types of a CREATE TABLE get their Jet
// meaning: Counter an auto-numbered integer key, VARCHAR(n) a limit of n characters and text
// compared without ASCII case. In every other statement each text literal and "?" carries
// COLLATE NOCASE, so that a column compared with a value compares without ASCII case whatever
// collation the column has (an IN list keeps the collation of its left side). A text that is
// only a table name selects the whole table.
// false when the text cannot be read (an unterminated name or literal, unbalanced brackets).
bool translate_jet_sql(std::string_view jet, bool as_query, TranslatedSql& out);

// Back-quoted SQLite name, for statements the layer writes itself.
std::string sqlite_identifier(std::string_view name);

// What a column's declared type means to Jet.
struct JetColumnType {
  enum class Kind { other, number, text };
  Kind kind = Kind::other;
  // A number column: the range its type holds; low > high when the type sets none.
  std::pair<double, double> range{1.0, 0.0};
  // A text column: the n of VARCHAR(n); 0 for no limit.
  int length_limit = 0;
};

// A declared type as SQLite keeps it ("VARCHAR(20)", "double"); a counter is neither kind.
JetColumnType jet_column_type(std::string_view declared);

}  // namespace vn
