// Any text as Jet SQL, rewritten as a statement and as a query. A text with a name, a literal or
// a comment that does not end is refused. A rewritten statement, read by SQLite's rules, ends
// outside any quote or comment and holds the Jet text's literals and names as they were, in
// order; a query that is only a table name selects that one name. A CREATE TABLE may drop what it
// does not carry over (a Counter's arguments) and turn words into names, but makes up no name and
// no literal and merges none.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/jet_sql.h"
#include "support/fuzz_input.h"

namespace {

using vn::fuzz::fail;

struct Lexed {
  bool complete = true;  // every quote and block comment ends
  std::vector<std::string> names, texts;
};

// Reads a run quoted from text[i] to `close`, a doubled `close` standing for itself when
// `doubled`; i ends past it. false when it does not end.
bool quoted(std::string_view text, std::size_t& i, char close, bool doubled, std::string& value) {
  for (std::size_t from = i + 1;;) {
    const std::size_t at = text.find(close, from);
    if (at == std::string_view::npos) return false;
    value.append(text.substr(from, at - from));
    if (!doubled || at + 1 == text.size() || text[at + 1] != close) {
      i = at + 1;
      return true;
    }
    value += close;
    from = at + 2;
  }
}

// Quotes and comments only: `jet` reads "[...]" and "`...`" as names, "'...'" and "\"...\"" as
// texts; SQLite reads "`...`", "\"...\"" and "[...]" (which has no doubling) as names.
Lexed lex(std::string_view text, bool jet) {
  Lexed out;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const std::string_view two = text.substr(i, 2);
    std::string value;
    if (two == "--") {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (two == "/*") {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) {
        out.complete = false;
        return out;
      }
      i = end + 2;
    } else if (c == '[' || c == '`' || (!jet && c == '"')) {
      const char close = c == '[' ? ']' : c;
      if (!quoted(text, i, close, jet || c != '[', value)) {
        out.complete = false;
        return out;
      }
      out.names.push_back(std::move(value));
    } else if (c == '\'' || (jet && c == '"')) {
      if (!quoted(text, i, c, true, value)) {
        out.complete = false;
        return out;
      }
      out.texts.push_back(std::move(value));
    } else {
      ++i;
    }
  }
  return out;
}

bool is_subsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  auto at = whole.begin();
  for (const std::string& name : part) {
    at = std::find(at, whole.end(), name);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void check(std::string_view jet, const Lexed& input, bool as_query,
           const vn::TranslatedSql* statement) {
  vn::TranslatedSql out;
  const bool read = vn::translate_jet_sql(jet, as_query, out);
  if (!input.complete) {
    if (read) fail("a text with an open quote or comment was taken");
    return;
  }
  if (!read) return;
  const Lexed sqlite = lex(out.sql, false);
  if (!sqlite.complete) fail("the rewritten statement ends inside a quote or a comment");
  if (out.creates_table) {
    // Names come from the text's names and words; the arguments of a Counter are dropped.
    for (const std::string& name : sqlite.names)
      if (!holds(input.names, name) && jet.find(name) == std::string_view::npos)
        fail("a CREATE TABLE made up a name");
    if (!is_subsequence(sqlite.texts, input.texts)) fail("a CREATE TABLE made up a literal");
    if (!holds(sqlite.names, out.table_name)) fail("the table name is not a name");
    if (out.number_ranges.size() != out.number_columns.size())
      fail("number columns and ranges differ in count");
    for (const auto* columns : {&out.number_columns, &out.text_columns})
      for (const std::string& column : *columns)
        if (!holds(sqlite.names, column)) fail("a typed column is not a name");
    return;
  }
  if (sqlite.texts != input.texts) fail("the literals changed");
  if (as_query && statement != nullptr && out.sql != statement->sql) {
    // Only a lone table name makes a query another statement than the text.
    if (sqlite.names.size() != 1 || !input.texts.empty() || !out.sql.starts_with("SELECT * FROM "))
      fail("a query rewritten otherwise than the statement is no whole-table select");
    if (!input.names.empty() && input.names != sqlite.names) fail("the table's name changed");
  } else if (sqlite.names != input.names) {
    fail("the names changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view jet(reinterpret_cast<const char*>(data), size);
  const Lexed input = lex(jet, true);
  vn::TranslatedSql statement;
  const bool read = vn::translate_jet_sql(jet, false, statement);
  check(jet, input, false, nullptr);
  check(jet, input, true, read ? &statement : nullptr);
  return 0;
}
