// Every #include of src/ checked against the table of allowed folder dependencies,
// src/layering.txt: the layers look only down, and a header is named from src/, never with "../".
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vn {
namespace {

namespace fs = std::filesystem;

// Relative to the project root: the last test appends it to VN_SOURCE_DIR to read the table, and
// the messages print it as it stands.
const char kTableName[] = "src/layering.txt";

// The table: each folder with the folders on its line.
struct Layering {
  // Keys are folder paths from src/, such as "platform/gridctl". The values are the names as
  // written, so indirect permissions are not in here; allowed_from() works them out. The map's
  // sorted order fixes where the cycle search starts, and so the text of its message.
  std::map<std::string, std::vector<std::string>> direct;
  std::vector<std::string> problems;  // what is wrong with the table itself
};

// Splits at whitespace, so a blank text gives no words. parse_layering() relies on that to skip
// blank lines and to insist on exactly one name before the colon.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out.empty() ? "nothing" : out;
}

// Depth-first walk that names the first cycle it meets, as "a -> b -> a".
bool find_cycle(const Layering& table, const std::string& folder, std::vector<std::string>& path,
                std::set<std::string>& done, std::string& cycle) {
  // `path` holds the folders from the start of the walk down to here. Printing begins at the
  // repeated folder, not at the start: with path x, a, b and folder a, the cycle reads "a -> b ->
  // a". The text is appended, so `cycle` must come in empty.
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != folder) continue;
    for (size_t j = i; j < path.size(); ++j) cycle += path[j] + " -> ";
    cycle += folder;
    return true;
  }
  // `done` holds folders explored to the bottom without a cycle. A folder that two others share is
  // met twice, which is no cycle and needs no second walk.
  if (done.count(folder)) return false;
  path.push_back(folder);
  const auto line = table.direct.find(folder);
  if (line != table.direct.end()) {
    for (const auto& below : line->second) {
      if (find_cycle(table, below, path, done, cycle)) return true;
    }
  }
  path.pop_back();
  done.insert(folder);
  return false;
}

Layering parse_layering(const std::string& text) {
  Layering table;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = line.substr(0, line.find('#'));
    if (words_of(line).empty()) continue;
    const auto colon = line.find(':');
    const auto folder = words_of(line.substr(0, colon));
    // Must come before the emplace below: without a colon, colon + 1 wraps round to 0 and the
    // whole line would be taken as the folder list.
    if (colon == std::string::npos || folder.size() != 1) {
      table.problems.push_back("line " + std::to_string(number) + ": not \"folder: folders\"");
      continue;
    }
    // emplace() leaves an existing entry alone, so a repeated folder keeps the list of its first
    // line and the later one is only reported.
    if (!table.direct.emplace(folder[0], words_of(line.substr(colon + 1))).second) {
      table.problems.push_back("line " + std::to_string(number) + ": " + folder[0] + " again");
    }
  }
  // Waits until all lines are read, because a folder may be named above its own line.
  for (const auto& [folder, below] : table.direct) {
    for (const auto& name : below) {
      if (!table.direct.count(name)) {
        table.problems.push_back(folder + " names " + name + ", which has no line");
      }
    }
  }
  // Shared by all starting points, so a folder cleared in one walk is skipped in the next. The
  // search stops at the first cycle, so a table gets at most one such problem.
  std::set<std::string> done;
  for (const auto& entry : table.direct) {
    std::vector<std::string> path;
    std::string cycle;
    if (find_cycle(table, entry.first, path, done, cycle)) {
      table.problems.push_back("the layers form a cycle: " + cycle);
      break;
    }
  }
  return table;
}

// The folders a folder may include: its own, those on its line and what they may include.
std::set<std::string> allowed_from(const Layering& table, const std::string& folder) {
  // `allowed` doubles as the visited set: a folder is queued only when newly inserted, so the loop
  // ends even on a table with a cycle. In kExample, sheets leads to session, then
  // platform/gridctl, then platform/text.
  std::set<std::string> allowed{folder};
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const auto line = table.direct.find(pending.back());
    pending.pop_back();
    if (line == table.direct.end()) continue;
    for (const auto& below : line->second) {
      if (allowed.insert(below).second) pending.push_back(below);
    }
  }
  return allowed;
}

// The deepest folder of the table that holds a path given from src/; empty when none does.
std::string folder_of(const Layering& table, const std::string& path) {
  std::string best;
  for (const auto& entry : table.direct) {
    const auto& folder = entry.first;
    // The size test keeps the index below in range, and the '/' test keeps "platform/gridctlx/a.h"
    // out of "platform/gridctl". For "platform/gridctl/view/v.cpp" two folders match and the
    // longer one wins.
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/' && folder.size() > best.size()) {
      best = folder;
    }
  }
  return best;
}

bool is_top_folder(const Layering& table, const std::string& name) {
  // A top folder needs no line of its own: "platform" counts because "platform/text" has one.
  for (const auto& entry : table.direct) {
    if (entry.first == name || entry.first.rfind(name + "/", 0) == 0) return true;
  }
  return false;
}

// The rule that one include of a file breaks; empty when it keeps them all. `file` is given
// from src/, `quoted` tells "name" from <name>, and `exists` answers whether a path given from
// src/ is a file there.
std::string broken_rule(const Layering& table, const std::string& file, bool quoted,
                        const std::string& name,
                        const std::function<bool(const std::string&)>& exists) {
  const std::string from = folder_of(table, file);
  // Tested before the include itself, so a file outside the table fails on whatever it includes,
  // system headers too.
  if (from.empty()) return "the file's folder has no line in " + std::string(kTableName);
  const auto slash = name.find('/');
  // Angle brackets alone do not exempt an include. <QWidget> has no slash and
  // <sqlcipher/sqlite3.h> starts with no folder of the table, but <dialogs/about_window.h> goes on
  // to the checks below.
  if (!quoted && (slash == std::string::npos || !is_top_folder(table, name.substr(0, slash)))) {
    return "";  // a system or library header
  }
  if (name.find("..") != std::string::npos || name.rfind("./", 0) == 0) {
    return "a relative include; name the header from src/ (\"folder/file.h\"), never with \"../\"";
  }
  // There is a '/' to find, since folder_of() matches only paths with one after the folder.
  const std::string own_folder = file.substr(0, file.rfind('/'));
  if (slash == std::string::npos) {
    // Only the header uic makes from a window's .ui file beside the source has no folder.
    const std::string prefix = "ui_";
    const std::string suffix = ".h";
    // The strict size test leaves a stem of at least one character. "ui_about_window.h" in dialogs
    // gives "about_window", so dialogs/about_window.ui must exist.
    if (name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      const std::string stem =
          name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
      if (exists(own_folder + "/" + stem + ".ui")) return "";
    }
    return "names no folder; name the header from src/ (\"folder/file.h\")";
  }
  const std::string to = folder_of(table, name);
  if (to.empty()) return "\"" + name + "\" is in no folder of " + std::string(kTableName);
  const auto allowed = allowed_from(table, from);
  if (allowed.count(to)) return "";
  std::string line = from + ":";
  // Lists only what the table's line says, not the indirect folders, so that the message can be
  // compared with the file. at() finds its key because folder_of() returned it.
  for (const auto& below : table.direct.at(from)) line += " " + below;
  return from + " may not include " + to + " (" + kTableName + ": \"" + line + "\")";
}

// The include's delimiter and name on a line of code; false when the line includes nothing.
bool parse_include(const std::string& line, bool& quoted, std::string& name) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return false;
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return false;
  at = line.find_first_not_of(" \t", at + 7);
  // Also turns away "#include_next", which has '_' here, and "#include MACRO". `name` is written
  // only on success, while `quoted` may change before a false result.
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return false;
  quoted = line[at] == '"';
  const auto end = line.find(quoted ? '"' : '>', at + 1);
  if (end == std::string::npos) return false;
  name = line.substr(at + 1, end - at - 1);
  return true;
}

std::string read_text(const fs::path& path) {
  // A file that cannot be opened reads as an empty string; for the table, the last test catches
  // that by finding no folders.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const Layering kExample = parse_layering(
    "platform/text:\n"
    "platform/gridctl: platform/text\n"
    "platform/gridctl/view: platform/gridctl\n"
    "platform/ui: platform/text  # windows\n"
    "session: platform/gridctl\n"
    "sheets: session\n"
    "dialogs: sheets platform/ui\n");

TEST(LayeringTest, AnIncludeBreaksTheRuleItShould) {
  // Stands in for src/, so the .ui rule is tested without touching the disk.
  const std::set<std::string> files = {"dialogs/about_window.ui"};
  const auto exists = [&](const std::string& path) { return files.count(path) > 0; };
  struct Case {
    const char* file;
    bool quoted;
    const char* name;
    const char* rule;  // empty: allowed
  } cases[] = {
      {"sheets/a.cpp", true, "sheets/a.h", ""},
      {"sheets/a.cpp", true, "session/program_context.h", ""},
      {"sheets/a.cpp", true, "platform/text/text.h", ""},  // through session and gridctl
      {"dialogs/a.cpp", true, "platform/ui/modal.h", ""},
      {"dialogs/about_window.cpp", true, "ui_about_window.h", ""},
      {"dialogs/a.cpp", false, "QWidget", ""},
      {"dialogs/a.cpp", false, "sqlcipher/sqlite3.h", ""},
      {"platform/gridctl/view/v.cpp", true, "platform/gridctl/grid_model.h", ""},
      {"sheets/a.cpp", true, "dialogs/about_window.h", "sheets may not include dialogs"},
      {"sheets/a.cpp", false, "dialogs/about_window.h", "sheets may not include dialogs"},
      {"session/c.cpp", true, "platform/ui/modal.h", "session may not include platform/ui"},
      {"platform/gridctl/g.cpp", true, "platform/gridctl/view/grid_view.h",
       "platform/gridctl may not include platform/gridctl/view"},
      {"platform/text/t.cpp", true, "platform/gridctl/grid_model.h",
       "platform/text may not include platform/gridctl"},
      {"dialogs/a.cpp", true, "../sheets/a.h", "a relative include"},
      {"dialogs/a.cpp", true, "dialogs/../app/main_window.h", "a relative include"},
      {"dialogs/a.cpp", true, "./a.h", "a relative include"},
      {"dialogs/a.cpp", true, "a.h", "names no folder"},
      {"dialogs/a.cpp", true, "ui_query_window.h", "names no folder"},
      {"dialogs/a.cpp", true, "support/temp_folder.h", "is in no folder"},
      {"platform/a.cpp", true, "platform/text/text.h", "the file's folder has no line"},
      {"tools/a.cpp", true, "platform/text/text.h", "the file's folder has no line"},
  };
  for (const auto& c : cases) {
    const std::string rule = broken_rule(kExample, c.file, c.quoted, c.name, exists);
    if (std::string(c.rule).empty()) {
      EXPECT_EQ(rule, "") << c.file << " includes " << c.name;
    } else {
      // Only a fragment is compared, because the full message also quotes the table's line.
      EXPECT_NE(rule.find(c.rule), std::string::npos)
          << c.file << " includes " << c.name << ": " << rule;
    }
  }
}

TEST(LayeringTest, ATableWithACycleOrAnUnknownFolderIsRefused) {
  // The rule cases above use kExample without looking at its problems, so a mistake in it shows
  // here.
  EXPECT_TRUE(kExample.problems.empty()) << joined(kExample.problems);
  struct Case {
    const char* table;
    const char* problem;
  } cases[] = {
      {"a: b\nb: c\nc: a\n", "the layers form a cycle: a -> b -> c -> a"},
      {"a: a\n", "the layers form a cycle: a -> a"},
      {"a: b\n", "a names b, which has no line"},
      {"a:\na:\n", "line 2: a again"},
      {"a b\n", "line 1: not \"folder: folders\""},
  };
  for (const auto& c : cases) {
    // Comparing the joined list also proves that each table yields exactly one problem.
    EXPECT_EQ(joined(parse_layering(c.table).problems), c.problem) << c.table;
  }
}

TEST(LayeringTest, EveryIncludeOfTheSourcesKeepsTheTable) {
  const char* source_dir = std::getenv("VN_SOURCE_DIR");
  ASSERT_NE(source_dir, nullptr);
  const fs::path src = fs::path(source_dir) / "src";
  const Layering table = parse_layering(read_text(fs::path(source_dir) / kTableName));
  ASSERT_FALSE(table.direct.empty()) << "cannot read " << kTableName;
  // Reported without stopping, so the includes are still checked against what was read.
  for (const auto& problem : table.problems) ADD_FAILURE() << kTableName << ": " << problem;
  for (const auto& entry : table.direct) {
    EXPECT_TRUE(fs::is_directory(src / entry.first))
        << kTableName << ": " << entry.first << " is no folder of src/";
  }

  const auto exists = [&](const std::string& path) { return fs::is_regular_file(src / path); };
  // extension() gives only the last suffix, so a template such as "x.h.in" is matched by ".in".
  const std::set<std::string> code = {".h", ".cpp", ".c", ".in"};
  int includes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || !code.count(entry.path().extension().string())) continue;
    // generic_string() separates with '/' on every platform, which folder_of() needs for its
    // prefix match.
    const std::string file = entry.path().lexically_relative(src).generic_string();
    std::istringstream in(read_text(entry.path()));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      bool quoted = false;
      std::string name;
      if (!parse_include(line, quoted, name)) continue;
      ++includes;
      const std::string rule = broken_rule(table, file, quoted, name, exists);
      if (!rule.empty()) {
        ADD_FAILURE() << "src/" << file << ":" << number << ": #include " << (quoted ? "\"" : "<")
                      << name << (quoted ? "\"" : ">") << ": " << rule;
      }
    }
  }
  // Without this, a wrong folder with few or no sources would pass, having nothing to break a
  // rule.
  EXPECT_GT(includes, 100) << "the sources were not found under " << src;
}

}  // namespace
}  // namespace vn
