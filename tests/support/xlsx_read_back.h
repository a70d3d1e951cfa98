// Reads a workbook back with a real reader (openpyxl under the system Python): every cell of the
// first sheet with its type and value.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vn::test {

struct ReadCell {
  std::string type;   // openpyxl's data type: "n" number, "s" text
  std::string value;  // str() of the value, "None" for a cell without one
  bool operator==(const ReadCell&) const = default;
};

struct ReadBook {
  bool ok = false;  // the reader opened the file
  std::string error;
  int sheets = 0;
  int max_row = 0;
  int max_column = 0;
  std::map<std::string, ReadCell> cells;  // by reference: "A1"

  // The cell, or a None cell when the sheet holds none there.
  ReadCell at(const std::string& reference) const {
    auto it = cells.find(reference);
    return it == cells.end() ? ReadCell{"n", "None"} : it->second;
  }
};

inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Values print with tabs, line feeds, carriage returns and backslashes escaped.
constexpr const char* kReadScript = R"PY(
import sys, openpyxl
def esc(v):
    return str(v).replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print('sheets\t%d' % len(wb.worksheets))
print('size\t%d\t%d' % (ws.max_row, ws.max_column))
for row in ws.iter_rows():
    for c in row:
        print('cell\t%s\t%s\t%s' % (c.coordinate, c.data_type, esc(c.value)))
)PY";

inline ReadBook read_workbook(const std::string& path) {
  ReadBook book;
  const std::string command = "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c " +
                              shell_quote(kReadScript) + " " + shell_quote(path) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return book;
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  book.ok = pclose(pipe) == 0;
  if (!book.ok) {
    book.error = output;
    return book;
  }
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab == std::string::npos ? tab : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    if (fields[0] == "sheets" && fields.size() == 2) book.sheets = std::stoi(fields[1]);
    if (fields[0] == "size" && fields.size() == 3) {
      book.max_row = std::stoi(fields[1]);
      book.max_column = std::stoi(fields[2]);
    }
    if (fields[0] == "cell" && fields.size() == 4) book.cells[fields[1]] = {fields[2], fields[3]};
  }
  return book;
}

}  // namespace vn::test
