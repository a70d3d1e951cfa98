// The reference model of the clerk's sequences: what the sheets must hold after each step, kept
// as plain lists of records, and what the grid and a wage computation must show of them. It
// knows nothing of the program: it is the rules a clerk relies on, written down once.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vn::test_support::model {

struct Rec {
  int id = 0;
  std::string name, date;
  double regular = 0, overtime = 0;
  std::string overtime_periods;
  double pieces = 0, absence = 0, late = 0, leave = 0;
  std::string leave_periods;
  int y = 0, m = 0, d = 0;
};

// The six number columns in the order of the hours boxes and the wage sums.
inline double Rec::*const kNumbers[] = {&Rec::regular, &Rec::overtime, &Rec::pieces,
                                        &Rec::absence, &Rec::late,     &Rec::leave};

inline std::string num(double v) {
  char out[64];
  std::snprintf(out, sizeof out, "%.13g", v);
  return out;
}

inline std::string date_text(int y, int m, int d) {
  return std::to_string(y) + "年" + std::to_string(m) + "月" + std::to_string(d) + "日";
}

// Blanks around a name, ASCII and full-width, are no part of it.
inline std::string trimmed(std::string s) {
  const std::string wide = "\u3000";
  for (bool cut = true; cut;) {
    cut = false;
    if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1), cut = true;
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back(), cut = true;
    if (s.rfind(wide, 0) == 0) s.erase(0, wide.size()), cut = true;
    if (s.size() >= wide.size() && s.compare(s.size() - wide.size(), wide.size(), wide) == 0)
      s.resize(s.size() - wide.size()), cut = true;
  }
  return s;
}

// One employee per name, ASCII case aside.
inline std::string employee_key(const std::string& name) {
  std::string key = trimmed(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

inline bool has_control_character(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 0 && c < 0x20; });
}

// Full-width digits and date signs as their ASCII selves.
inline std::string folded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (i + 2 < text.size() && b(0) == 0xEF && b(1) == 0xBC && b(2) >= 0x8D && b(2) <= 0x99) {
      out += static_cast<char>(b(2) - 0x8D + '-');
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The digits at the front of text from at on, taken off; false when there are none.
inline bool take_number(const std::string& text, std::size_t& at, int& out) {
  const std::size_t from = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  if (at == from || at - from > 6) return false;
  out = std::stoi(text.substr(from, at - from));
  return true;
}

// "-", digits, and "." with digits after it at most once.
inline bool plain_number(const std::string& text) {
  std::size_t at = text.rfind('-', 0) == 0 ? 1 : 0;
  int part = 0;
  if (!take_number(text, at, part)) return false;
  if (at < text.size() && text[at] == '.') ++at, take_number(text, at, part);
  return at == text.size() && text.back() != '.';
}

// The date a text names, in any of the forms a clerk types: Y年M月D日, Y-M-D or Y/M/D.
inline std::optional<std::array<int, 3>> read_date(const std::string& typed) {
  const std::string text = folded(typed);
  using Marks = std::array<std::string, 3>;
  for (const Marks& marks : {Marks{"年", "月", "日"}, Marks{"-", "-", ""}, Marks{"/", "/", ""}}) {
    std::array<int, 3> date{};
    std::size_t at = 0;
    bool whole = true;
    for (int i = 0; i < 3 && whole; ++i) {
      whole = take_number(text, at, date[i]) && text.compare(at, marks[i].size(), marks[i]) == 0;
      at += marks[i].size();
    }
    if (whole && at == text.size()) return date;
  }
  return std::nullopt;
}

// The records a query, a delete or a wage period picks: each part given must match.
struct Filter {
  std::optional<std::string> name;
  std::optional<int> y, m, d;
  bool matches(const Rec& r) const {
    return (!name || employee_key(*name) == employee_key(r.name)) && (!y || *y == r.y) &&
           (!m || *m == r.m) && (!d || *d == r.d);
  }
};

struct Sheet {
  std::vector<Rec> recs;  // in ID order
  int next_id = 1;        // IDs are never handed out twice
  Rec* find(int id) {
    for (Rec& r : recs)
      if (r.id == id) return &r;
    return nullptr;
  }
  int count(const Filter& f) const {
    return static_cast<int>(
        std::count_if(recs.begin(), recs.end(), [&](const Rec& r) { return f.matches(r); }));
  }
  void erase(const Filter& f) {
    std::erase_if(recs, [&](const Rec& r) { return f.matches(r); });
  }
  Rec& add(Rec r) {
    r.id = next_id++;
    recs.push_back(std::move(r));
    return recs.back();
  }
  bool has_employee(const std::string& name) const {
    return std::any_of(recs.begin(), recs.end(),
                       [&](const Rec& r) { return employee_key(r.name) == employee_key(name); });
  }
  // One per employee, in the order of their first records, under the spelling met first.
  std::vector<std::string> employees() const {
    std::vector<std::string> out;
    for (const Rec& r : recs)
      if (std::none_of(out.begin(), out.end(), [&](const std::string& n) {
            return employee_key(n) == employee_key(r.name);
          }))
        out.push_back(trimmed(r.name));
    return out;
  }
};

struct Database {
  std::string password;
  std::map<std::string, Sheet> sheets;
};

// The wage rates as the wage window's boxes give them.
struct Rates {
  double regular = 0, overtime = 0, unit = 1, price = 0, absence = 0, late = 0, leave = 0;
};

// The wage rows of the period: one per employee with records in it, in the order of the
// employees' first records, each "row number, name, period, six sums, six amounts".
inline std::vector<std::vector<std::string>> wage_rows(const Sheet& sheet, const Filter& period,
                                                       const std::string& period_text,
                                                       const Rates& k) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& employee : sheet.employees()) {
    if (period.name && employee_key(*period.name) != employee_key(employee)) continue;
    std::vector<double> s(6, 0.0);
    bool any = false;
    for (const Rec& r : sheet.recs) {
      if (employee_key(r.name) != employee_key(employee) || !period.matches(r)) continue;
      any = true;
      for (int i = 0; i < 6; ++i) s[i] += r.*kNumbers[i];
    }
    if (!any) continue;
    const double regular_pay = s[0] * k.regular;
    const double overtime_pay = k.overtime != 0 ? s[1] * k.overtime : 0;
    const double piece_pay = k.price != 0 ? s[2] / k.unit * k.price : 0;
    const double deductions = s[3] * k.absence + s[4] * k.late + s[5] * k.leave;
    const double gross = regular_pay + overtime_pay + piece_pay;
    std::vector<std::string> row = {std::to_string(out.size() + 1),
                                    period.name ? *period.name : employee, period_text};
    for (double v : s) row.push_back(num(v));
    for (double v : {regular_pay, overtime_pay, piece_pay, gross, deductions, gross - deductions})
      row.push_back(num(v));
    out.push_back(std::move(row));
  }
  return out;
}

// The hours of one date for the given employees: each one's records of the date get them
// (added, or overwriting them), and one without a record of the date gets a new one.
struct Hours {
  bool modify = false;
  int y = 0, m = 0, d = 0;
  double values[6] = {};
  std::string overtime_periods, leave_periods;
};

inline void apply_hours(Sheet& sheet, const std::vector<std::string>& employees, const Hours& h) {
  const std::string date = date_text(h.y, h.m, h.d);
  for (const std::string& employee : employees) {
    bool found = false;
    for (Rec& r : sheet.recs) {
      if (employee_key(r.name) != employee_key(employee) || r.date != date) continue;
      found = true;
      for (int i = 0; i < 6; ++i)
        r.*kNumbers[i] = h.modify ? h.values[i] : r.*kNumbers[i] + h.values[i];
      const auto append = [&](std::string& stored, const std::string& added) {
        if (h.modify)
          stored = added;
        else if (!added.empty())
          stored = stored.empty() ? added : stored + ";" + added;
      };
      append(r.overtime_periods, h.overtime_periods);
      append(r.leave_periods, h.leave_periods);
    }
    if (found) continue;
    Rec r;
    r.name = trimmed(employee);
    r.date = date;
    for (int i = 0; i < 6; ++i) r.*kNumbers[i] = h.values[i];
    r.overtime_periods = h.overtime_periods;
    r.leave_periods = h.leave_periods;
    r.y = h.y, r.m = h.m, r.d = h.d;
    sheet.add(std::move(r));
  }
}

// What the main grid shows: a sheet's records (bound), a wage result or a grid file (both free
// tables, fixed texts), or something the model does not follow.
enum class View { sheet, fixed, unknown };

struct State {
  std::map<std::string, Database> files;
  std::string path, table;  // the current database and sheet
  bool open = true;
  Filter query;  // the current query: a re-run shows the records it picks
  View view = View::sheet;
  std::vector<int> rows;  // the record IDs shown from row 1
  bool totals = false;
  std::vector<std::vector<std::string>> fixed;  // the rows of a free table, from row 1
  std::optional<Database> backup;
  std::string stored_table;  // the sheet bound last, which the next start opens

  Sheet& sheet() { return files.at(path).sheets.at(table); }
  bool has_sheet() const {
    const auto f = files.find(path);
    return open && f != files.end() && f->second.sheets.count(table) != 0;
  }
  bool bound() const { return open && view == View::sheet; }

  // The grid filled with the records the filter picks, as a sheet again.
  void show(const Filter& f, bool with_totals) {
    view = View::sheet;
    rows.clear();
    for (const Rec& r : sheet().recs)
      if (f.matches(r)) rows.push_back(r.id);
    totals = with_totals && !rows.empty();
  }
  // Whether the grid ends in a 总计 row; for a grid the model no longer follows, whether it did
  // when the model lost it.
  bool shows_totals() const {
    if (view != View::fixed) return totals;
    return std::any_of(fixed.begin(), fixed.end(),
                       [](const auto& row) { return row.size() > 1 && row[1] == "总计"; });
  }
  void lose_view() {
    totals = shows_totals();
    view = View::unknown;
  }
  // The current query run again; a 总计 row shown stays, over the records it now finds.
  void requery() { show(query, shows_totals()); }
  // A fill of the current sheet: refused (grid not followed) when the sheet is not there.
  void show_all() {
    if (has_sheet())
      show({}, false);
    else
      lose_view();
  }

  // The grid's text rows of the bound sheet: ID and the ten shown columns, then 总计.
  std::vector<std::vector<std::string>> sheet_rows() {
    std::vector<std::vector<std::string>> out;
    std::vector<double> sums(6, 0.0);
    for (int id : rows) {
      const Rec* r = sheet().find(id);
      if (!r) continue;
      out.push_back({std::to_string(r->id), r->name, r->date, num(r->regular), num(r->overtime),
                     r->overtime_periods, num(r->pieces), num(r->absence), num(r->late),
                     num(r->leave), r->leave_periods});
      for (int i = 0; i < 6; ++i) sums[i] += r->*kNumbers[i];
    }
    if (totals)
      out.push_back({"", "总计", "", num(sums[0]), num(sums[1]), "", num(sums[2]), num(sums[3]),
                     num(sums[4]), num(sums[5]), ""});
    return out;
  }

  // ---- each step as the sheets must take it ----------------------------------------------

  // The program starts on the default file, with the sheet bound last and this month.
  void start(const std::string& default_path, int month) {
    path = default_path;
    table = stored_table;
    open = true;
    query = Filter{};
    query.m = month;
    if (has_sheet())
      show(query, false);
    else
      lose_view();
  }
  // Another sheet or database bound: the grid shows all its records.
  void bind(const std::string& sheet_name) {
    table = stored_table = sheet_name;
    query = Filter{};
    show_all();
  }

  // 添加员工考勤: a trimmed name with no control character that has no record yet, and the date
  // its numbers give. The new row goes below the shown ones, before 总计, which adds it.
  void add_record(const std::string& typed, const std::optional<std::array<int, 3>>& date,
                  const double (&numbers)[6]) {
    const std::string name = trimmed(typed);
    if (name.empty() || has_control_character(name) || !has_sheet() || sheet().has_employee(name) ||
        !date)
      return;
    Rec r;
    r.name = name;
    r.y = (*date)[0], r.m = (*date)[1], r.d = (*date)[2];
    r.date = date_text(r.y, r.m, r.d);
    for (int i = 0; i < 6; ++i) r.*kNumbers[i] = numbers[i];
    const int id = sheet().add(r).id;
    if (!bound()) {
      lose_view();
      return;
    }
    rows.push_back(id);
  }
  // 记录 → 添加: a record without a name dated today, once; only while the sheet is bound.
  void add_blank_record(int y, int m, int d) {
    if (!bound() || sheet().has_employee("")) return;
    Rec r;
    r.date = date_text(y, m, d);
    r.y = y, r.m = m, r.d = d;
    rows.push_back(sheet().add(r).id);
  }

  // A cell edit of a shown record (row from 0); an edit the column cannot take changes nothing.
  // An edit of a free table stays in the grid.
  void edit(std::size_t row, int column, const std::string& text) {
    if (view == View::fixed) {
      std::vector<std::string>& cells = fixed.at(row);
      if (static_cast<std::size_t>(column) < cells.size()) cells[column] = text;
      return;
    }
    Rec* r = sheet().find(rows.at(row));
    if (!r) return;
    if (column == 1) {
      const std::string name = trimmed(text);
      if (!has_control_character(name) && name.size() <= 20) r->name = name;
    } else if (column == 2) {
      if (const auto d = read_date(text)) {
        r->y = (*d)[0], r->m = (*d)[1], r->d = (*d)[2];
        r->date = date_text(r->y, r->m, r->d);
      }
    } else if (column == 5 || column == 10) {
      (column == 5 ? r->overtime_periods : r->leave_periods) = text;
    } else if (plain_number(text)) {
      double Rec::*const by_column[] = {nullptr,        nullptr,    nullptr,      &Rec::regular,
                                        &Rec::overtime, nullptr,    &Rec::pieces, &Rec::absence,
                                        &Rec::late,     &Rec::leave};
      r->*by_column[column] = std::stod(text);
    }
  }

  // 删除记录 on a shown record's row (from 0): the record and its row go.
  void delete_row(std::size_t row) {
    const int id = rows.at(row);
    std::erase_if(sheet().recs, [&](const Rec& r) { return r.id == id; });
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
  }
  // 删除指定记录: more than one record goes only after the question, answered yes; the grid
  // then shows the current query again. Returns how many the question must name (0: none).
  int delete_matching(const Filter& f, bool yes) {
    if (!has_sheet()) {
      lose_view();  // the grid is not filled from a sheet that is not there
      return 0;
    }
    const int count = sheet().count(f);
    if (count > 1 && !yes) return count;
    sheet().erase(f);
    requery();
    return count > 1 ? count : 0;
  }
  void clear(bool yes) {
    if (!yes) return;
    if (!has_sheet()) {
      lose_view();
      return;
    }
    sheet().recs.clear();
    show_all();
  }
  // The query window: its records, then 总计.
  // It becomes the current query also when it cannot run.
  void run_query(const Filter& f) {
    query = f;
    if (!has_sheet()) {
      lose_view();
      return;
    }
    show(query, true);
  }
  // 添加工时 for the given employees; closing the window shows the whole sheet.
  void add_hours(const std::vector<std::string>& employees, const Hours& h) {
    if (!has_sheet()) {
      lose_view();
      return;
    }
    apply_hours(sheet(), employees, h);
    show_all();
  }
  // 计算工资: a free table of wage rows; with "所有" and no record at all, nothing happens.
  void compute_wages(const Filter& period, const std::string& period_text, const Rates& k) {
    if (!period.name && (!has_sheet() || sheet().recs.empty())) return;
    view = View::fixed;
    fixed = has_sheet() ? wage_rows(sheet(), period, period_text, k)
                        : std::vector<std::vector<std::string>>{};
  }
  // 还原 of the manual backup over the default file, which is then open and current.
  void restore(const std::string& default_path) {
    files[default_path] = *backup;
    path = default_path;
    open = true;
    if (has_sheet())
      requery();
    else
      lose_view();
  }
  // 新建考勤表 in the current file: a taken name changes nothing.
  void new_sheet(const std::string& name) {
    if (files.at(path).sheets.count(name)) return;
    open = true;
    files.at(path).sheets[name];
    bind(name);
  }
  // 打开数据库 with the right password: its first sheet is bound.
  void open_database(const std::string& other) {
    path = other;
    open = true;
    bind(files.at(other).sheets.begin()->first);
  }
  void close_database() {
    open = false;
    lose_view();
  }
  // 表格 → 打开: the saved texts as a free table (not followed when they were not known).
  void open_grid_file(const std::optional<std::vector<std::vector<std::string>>>& saved) {
    if (!saved) return lose_view();
    view = View::fixed;
    fixed = *saved;
  }
  // The rows the grid shows from row 1; none when the model does not follow the grid.
  std::optional<std::vector<std::vector<std::string>>> shown() {
    if (view == View::fixed) return fixed;
    if (bound() && has_sheet()) return sheet_rows();
    return std::nullopt;
  }
};

}  // namespace vn::test_support::model
