/*
 * Turns one Jet statement into text SQLite can prepare. The statement is cut into tokens, its
 * shape is tested on a copy without blanks, and then one of three paths writes the result: a lone
 * table name becomes a SELECT, a CREATE TABLE is rebuilt column by column, and everything else is
 * rendered token by token with a collation behind its values. The type words of a new table and
 * the declared types read back from a file go through the same classification, so both yield the
 * same limits and ranges. The functions keep no state between calls.
 */
#include "platform/db/jet_sql.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace vn {
namespace {

enum class TokenKind { space, word, name, text, number, param, punct };

// Unquoting here and quoting again in render is what turns one dialect's quotes into the other's.
struct Token {
  TokenKind kind;
  std::string value;  // names and texts unquoted, everything else as written
};

// Bytes from 0x80 up count as word bytes, so an unquoted name in a multi-byte encoding stays one
// token.
bool is_word_byte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Reads a quoted run that starts at text[i] and ends at `close`; a doubled `close` stands for
// itself. false when it does not end.
bool read_quoted(std::string_view text, std::size_t& i, char close, std::string& value) {
  // Enters with i on the opening quote and leaves with i just past the closing one. [a]]b] gives
  // a]b; only the closing sign is doubled, so a "[" inside is an ordinary character.
  for (++i; i < text.size(); ++i) {
    if (text[i] != close) {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == close) {
      value += close;
      ++i;
    } else {
      ++i;
      return true;
    }
  }
  return false;
}

// Each branch moves i forward, so the loop ends. The comment tests come before the punctuation
// branch, which would otherwise take "--" as two minus signs. Only an unclosed quote or block
// comment makes it fail.
bool tokenize(std::string_view text, std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t start = i;
    Token token{TokenKind::punct, {}};
    if (std::isspace(c)) {
      while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      // A run of blanks or a whole comment shrinks to one blank, which still keeps the words on
      // either side apart.
      token = {TokenKind::space, " "};
    } else if (text.substr(i, 2) == "--") {
      while (i < text.size() && text[i] != '\n') ++i;
      token = {TokenKind::space, " "};
    } else if (text.substr(i, 2) == "/*") {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
      token = {TokenKind::space, " "};
    } else if (c == '[' || c == '`') {
      token.kind = TokenKind::name;
      if (!read_quoted(text, i, c == '[' ? ']' : '`', token.value)) return false;
    } else if (c == '\'' || c == '"') {
      // Jet reads a double-quoted run as a text, as a single-quoted one.
      token.kind = TokenKind::text;
      if (!read_quoted(text, i, static_cast<char>(c), token.value)) return false;
    } else if (std::isdigit(c) || (c == '.' && i + 1 < text.size() &&
                                   std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      while (i < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        ++i;
      // The exponent is taken only when a digit follows it: "1e5" and "1e-5" are one number, while
      // "1e" gives the number "1" and the word "e". A leading minus is a token of its own.
      if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
          i = j;
          while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
      }
      token = {TokenKind::number, std::string(text.substr(start, i - start))};
    } else if (is_word_byte(c)) {
      while (i < text.size() && is_word_byte(static_cast<unsigned char>(text[i]))) ++i;
      token = {TokenKind::word, std::string(text.substr(start, i - start))};
    } else {
      // One byte per token: "<=" becomes two tokens, which append_rendered later sets side by side
      // again without a blank.
      ++i;
      token = {c == '?' ? TokenKind::param : TokenKind::punct, std::string(1, char(c))};
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

// Words, numbers, "?" and punctuation pass through as written; only names and texts change their
// quotes.
std::string render(const Token& token) {
  switch (token.kind) {
    case TokenKind::name:
      return sqlite_identifier(token.value);
    case TokenKind::text:
      return quoted_literal(token.value);
    default:
      return token.value;
  }
}

// Appends a rendered token, with a blank where SQLite would otherwise read the two as one: two
// quoted names or two texts side by side (a doubled quote), or "--" and "/*" (a comment).
// A letter, digit, "_" or a byte of a multi-byte character: two of them side by side read as one
// word.
bool word_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_';
}

// The word test matters behind an added collation: in ='x'AND the next piece would otherwise give
// NOCASEAND. The quote test keeps [a][b] as two names, since `a``b` would read as one.
void append_rendered(std::string& sql, const std::string& piece) {
  if (!sql.empty() && !piece.empty()) {
    const char last = sql.back(), first = piece.front();
    if ((last == first && (first == '`' || first == '\'' || first == '-')) ||
        (last == '/' && first == '*') || (word_byte(last) && word_byte(first)))
      sql += ' ';
  }
  sql += piece;
}

std::string upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool is_word(const Token& token, std::string_view upper_word) {
  return token.kind == TokenKind::word && upper(token.value) == upper_word;
}

bool is_punct(const Token& token, char c) {
  return token.kind == TokenKind::punct && token.value.size() == 1 && token.value[0] == c;
}

// Compares exactly, so the word must already be in upper case.
bool in_list(const std::string& word, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

bool is_counter_type(const std::string& t) {
  return in_list(t, {"COUNTER", "AUTOINCREMENT", "IDENTITY"});
}

bool is_text_type(const std::string& t) {
  return in_list(t, {"VARCHAR", "CHAR", "TEXT", "NVARCHAR", "NCHAR", "CHARACTER", "ALPHANUMERIC",
                     "STRING", "MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"});
}

// Jet refuses a value beyond what the column's type holds (an overflow, not a cut).
std::pair<double, double> number_type_range(const std::string& t) {
  if (in_list(t, {"INTEGER", "INT", "LONG", "INTEGER4"})) return {-2147483648.0, 2147483647.0};
  if (in_list(t, {"SMALLINT", "SHORT", "INTEGER2"})) return {-32768.0, 32767.0};
  if (in_list(t, {"BYTE", "TINYINT", "INTEGER1"})) return {0.0, 255.0};
  if (in_list(t, {"REAL", "SINGLE", "FLOAT4", "IEEESINGLE"}))
    return {-3.4028234663852886e38, 3.4028234663852886e38};
  if (in_list(t, {"DOUBLE", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER"}))
    return {-1.7976931348623157e308, 1.7976931348623157e308};
  // Reached by CURRENCY, MONEY, DECIMAL and NUMERIC, which are number types without a range here;
  // low above high marks that.
  return {1.0, 0.0};
}

// Must hold each word number_type_range knows, because classify_type asks for a range only after
// this test succeeds.
bool is_number_type(const std::string& t) {
  return in_list(t, {"DOUBLE",   "FLOAT",    "FLOAT8",     "IEEEDOUBLE", "NUMBER", "REAL",
                     "SINGLE",   "FLOAT4",   "IEEESINGLE", "INTEGER",    "INT",    "LONG",
                     "INTEGER4", "SMALLINT", "SHORT",      "INTEGER2",   "BYTE",   "TINYINT",
                     "INTEGER1", "CURRENCY", "MONEY",      "DECIMAL",    "NUMERIC"});
}

// A type word (upper case) and what stood in its parentheses.
JetColumnType classify_type(const std::string& type_upper, std::string_view type_args) {
  JetColumnType type;
  if (is_text_type(type_upper)) {
    type.kind = JetColumnType::Kind::text;
    // At most nine digits, so std::stoi cannot overflow an int. VARCHAR(20) gives 20; a missing,
    // longer or non-numeric argument leaves the limit at 0, meaning none.
    if (!type_args.empty() && type_args.size() < 10 &&
        std::all_of(type_args.begin(), type_args.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      type.length_limit = std::stoi(std::string(type_args));
  } else if (is_number_type(type_upper)) {
    type.kind = JetColumnType::Kind::number;
    type.range = number_type_range(type_upper);
  }
  return type;
}

// Renders the half-open range from..to. An empty separator still leaves append_rendered to add the
// blanks that are needed.
std::string join_rendered(const std::vector<Token>& tokens, std::size_t from, std::size_t to,
                          const char* separator) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += separator;
    append_rendered(out, render(tokens[i]));
  }
  return out;
}

// One column definition or table constraint of a CREATE TABLE, blanks already dropped.
bool rewrite_column(const std::vector<Token>& def, TranslatedSql& out, std::string& sql) {
  // An empty definition comes from "()" or a comma before the closing parenthesis, and fails the
  // whole statement.
  if (def.empty()) return false;
  const Token& first = def[0];
  // Only an unquoted word starts a constraint, so a column written [Check] is still a column.
  if (first.kind == TokenKind::word &&
      in_list(upper(first.value), {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})) {
    sql += join_rendered(def, 0, def.size(), " ");
    return true;
  }
  if (first.kind != TokenKind::word && first.kind != TokenKind::name) return false;
  const std::string column = first.value;
  const std::string quoted = sqlite_identifier(column);
  std::size_t i = 1;
  std::string type_word, type_upper, type_args;
  if (i < def.size() && def[i].kind == TokenKind::word) {
    type_word = def[i].value;
    type_upper = upper(type_word);
    ++i;
    if (i < def.size() && is_punct(def[i], '(')) {
      const std::size_t open = i;
      while (i < def.size() && !is_punct(def[i], ')')) ++i;
      if (i == def.size()) return false;
      // Blanks are already gone, so DECIMAL(10, 2) yields "10,2".
      type_args = join_rendered(def, open + 1, i, "");
      ++i;
    }
  }
  std::vector<Token> rest(def.begin() + static_cast<std::ptrdiff_t>(i), def.end());
  sql += quoted;
  if (is_counter_type(type_upper)) {
    // The rowid alias numbers new records itself; AUTOINCREMENT never hands out a number
    // again, as a Jet counter does not.
    sql += " INTEGER PRIMARY KEY AUTOINCREMENT";
    // The key words are already written, and SQLite refuses a second PRIMARY KEY, so the pair is
    // skipped. "Id COUNTER PRIMARY KEY NOT NULL" ends as `Id` INTEGER PRIMARY KEY AUTOINCREMENT
    // NOT NULL. Returning here also keeps a counter out of number_columns.
    for (std::size_t k = 0; k < rest.size(); ++k) {
      if (is_word(rest[k], "PRIMARY") && k + 1 < rest.size() && is_word(rest[k + 1], "KEY")) {
        ++k;
      } else if (!is_word(rest[k], "AUTOINCREMENT")) {
        sql += " " + render(rest[k]);
      }
    }
    return true;
  }
  // The Jet type word is kept as declared, so jet_column_type can classify the column again from
  // the stored schema.
  if (!type_word.empty()) {
    sql += " " + type_word;
    if (!type_args.empty()) sql += "(" + type_args + ")";
  }
  if (!rest.empty()) sql += " " + join_rendered(rest, 0, rest.size(), " ");
  const JetColumnType type = classify_type(type_upper, type_args);
  if (type.kind == JetColumnType::Kind::text) {
    out.text_columns.push_back(column);
    const bool has_collation =
        std::any_of(rest.begin(), rest.end(), [](const Token& t) { return is_word(t, "COLLATE"); });
    // A collation named in the definition wins over the default one.
    if (!has_collation) sql += " COLLATE NOCASE";
    // For VARCHAR(20) on Name this adds CHECK(length(`Name`) <= 20). NULL still passes, as SQLite
    // fails a CHECK only on a false result.
    if (type.length_limit > 0) {
      // Jet refuses a text longer than the column (it does not cut it); lengths count
      // characters.
      sql += " CHECK(length(" + quoted + ") <= " + std::to_string(type.length_limit) + ")";
    }
  } else if (type.kind == JetColumnType::Kind::number) {
    // Both lists grow together, so one index finds a column and its range.
    out.number_columns.push_back(column);
    out.number_ranges.push_back(type.range);
  }
  return true;
}

// The caller has already matched CREATE and TABLE. After a failure out may be partly filled, with
// creates_table set but sql empty, so the return value decides.
bool translate_create_table(const std::vector<Token>& solid, TranslatedSql& out) {
  // solid: CREATE TABLE name ( ... ) [rest]
  if (solid.size() < 5 || (solid[2].kind != TokenKind::word && solid[2].kind != TokenKind::name) ||
      !is_punct(solid[3], '('))
    return false;
  out.creates_table = true;
  out.table_name = solid[2].value;
  std::string sql = "CREATE TABLE " + sqlite_identifier(out.table_name) + " (";
  int depth = 0;
  std::vector<Token> def;
  std::size_t i = 4;
  bool first_def = true;
  for (; i < solid.size(); ++i) {
    const Token& t = solid[i];
    // Depth counts parentheses inside the column list, so the comma of DECIMAL(10,2) does not
    // split a definition and its ")" does not end the list.
    const bool ends_list = depth == 0 && is_punct(t, ')');
    if ((depth == 0 && is_punct(t, ',')) || ends_list) {
      if (!first_def) sql += ", ";
      if (!rewrite_column(def, out, sql)) return false;
      first_def = false;
      def.clear();
      if (ends_list) break;
      continue;
    }
    if (is_punct(t, '(')) ++depth;
    if (is_punct(t, ')')) --depth;
    def.push_back(t);
  }
  // The loop stops on the closing parenthesis; reaching the end means the list was never closed.
  if (i == solid.size()) return false;
  sql += ")";
  for (++i; i < solid.size(); ++i) sql += " " + render(solid[i]);
  out.sql = std::move(sql);
  return true;
}

}  // namespace

namespace {

// open + text with every `close` doubled + close.
std::string enclose(std::string_view text, char open, char close) {
  // With open "[" and close "]", a]b becomes [a]]b], which read_quoted turns back into a]b.
  std::string out(1, open);
  for (char c : text) {
    out += c;
    if (c == close) out += close;
  }
  return out + close;
}

}  // namespace

std::string bracketed_identifier(std::string_view name) { return enclose(name, '[', ']'); }

std::string quoted_literal(std::string_view text) { return enclose(text, '\'', '\''); }

// Back quotes, not double quotes: SQLite reads an unknown double-quoted name as a text.
std::string sqlite_identifier(std::string_view name) { return enclose(name, '`', '`'); }

// Blanks are allowed around the word and inside the parentheses: "varchar ( 20 )" is a text of
// limit 20. Without a closing parenthesis the arguments count as absent.
JetColumnType jet_column_type(std::string_view declared) {
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < declared.size() && std::isspace(static_cast<unsigned char>(declared[i]))) ++i;
  };
  skip_blanks();
  const std::size_t word = i;
  while (i < declared.size() && is_word_byte(static_cast<unsigned char>(declared[i]))) ++i;
  const std::string type_upper = upper(declared.substr(word, i - word));
  skip_blanks();
  std::string_view args;
  if (i < declared.size() && declared[i] == '(') {
    const std::size_t close = declared.find(')', i);
    if (close != std::string_view::npos) {
      args = declared.substr(i + 1, close - i - 1);
      while (!args.empty() && std::isspace(static_cast<unsigned char>(args.front())))
        args.remove_prefix(1);
      while (!args.empty() && std::isspace(static_cast<unsigned char>(args.back())))
        args.remove_suffix(1);
    }
  }
  return classify_type(type_upper, args);
}

bool translate_jet_sql(std::string_view jet, bool as_query, TranslatedSql& out) {
  out = TranslatedSql{};
  std::vector<Token> tokens;
  if (!tokenize(jet, tokens)) return false;
  std::vector<Token> solid;
  // The shape tests use solid, so comments or blanks between CREATE and TABLE do not matter.
  // Trailing semicolons leave solid only; an ordinary statement is rendered from tokens and keeps
  // them.
  for (const Token& t : tokens)
    if (t.kind != TokenKind::space) solid.push_back(t);
  while (!solid.empty() && is_punct(solid.back(), ';')) solid.pop_back();
  // Nothing but blanks, comments or semicolons counts as unreadable.
  if (solid.empty()) return false;

  // A bracketed [SELECT] is a table name, the bare word is not. "Staff;" becomes SELECT * FROM
  // `Staff`.
  if (as_query && solid.size() == 1 &&
      (solid[0].kind == TokenKind::name ||
       (solid[0].kind == TokenKind::word && !is_word(solid[0], "SELECT")))) {
    out.sql = "SELECT * FROM " + sqlite_identifier(solid[0].value);
    return true;
  }
  if (solid.size() > 1 && is_word(solid[0], "CREATE") && is_word(solid[1], "TABLE"))
    return translate_create_table(solid, out);

  // Jet compares texts without ASCII case. A column the layer made says so itself; one that
  // another program made may not, so every text value compares that way on its own.
  std::string sql;
  // WHERE Name = ? becomes WHERE Name = ? COLLATE NOCASE; in SQLite an explicit collation
  // overrides the column's own. Number comparisons and stored values are unaffected by it.
  for (const Token& t : tokens) {
    append_rendered(sql, render(t));
    if (t.kind == TokenKind::text || t.kind == TokenKind::param) sql += " COLLATE NOCASE";
  }
  out.sql = std::move(sql);
  return true;
}

}  // namespace vn
