#include "sheets/add_hours.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <utility>

#include "platform/db/jet_sql.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_query.h"
#include "sheets/sheet_schema.h"

namespace vn {
namespace {

// The four boxes that go in as "the text as a number", in column order.
struct NumberColumn {
  int field;
  std::string HoursBoxes::*box;
};
constexpr NumberColumn kTextNumberColumns[] = {
    {sheet_field::piece_count, &HoursBoxes::pieces},
    {sheet_field::absence_days, &HoursBoxes::absence},
    {sheet_field::late_minutes, &HoursBoxes::late},
    {sheet_field::leave_duration, &HoursBoxes::leave},
};

// "[column] = ?" for an update's list of assignments.
std::string assign(int field) { return column_identifier(field) + " = ?"; }

// The shared text-to-number reading; always a number.
std::string numeric_value(const std::string& text) { return number_to_text(text_to_number(text)); }

// A box that must hold a plain decimal number: its value as a statement parameter, or nothing
// when the box holds anything else (an empty box included).
std::optional<std::string> text_as_number(const std::string& text) {
  if (!is_plain_decimal_number(text)) return std::nullopt;
  return number_to_text(text_to_number(text));
}

// " where [日期]=?" and, for one employee, " and [姓名]=?", with their values.
std::string where_clause(const RecordCondition& condition, std::vector<std::string>& params) {
  SheetCondition where;
  where.equals(sheet_field::date, condition.date_text);
  if (condition.name) {
    std::vector<std::string> spellings = {*condition.name};
    spellings.insert(spellings.end(), condition.other_spellings.begin(),
                     condition.other_spellings.end());
    where.equals_any(sheet_field::name, spellings);
  }
  params.insert(params.end(), where.params().begin(), where.params().end());
  return where.where();
}

// Stored ranges, then ";" when there were any, then the new ones.
std::string appended_ranges(const std::string& stored, const std::string& added) {
  if (stored.empty()) return added;
  return stored + ";" + added;
}

struct StoredRanges {
  std::string id;
  std::string overtime_periods;
  std::string leave_periods;
};

// The key and both time-ranges texts of every record matching the condition; false when the
// query fails.
bool read_stored_ranges(AttendanceDb& db, std::string_view table, const RecordCondition& condition,
                        std::vector<StoredRanges>& out) {
  std::vector<std::string> params;
  const std::string sql = "select " + column_identifier(sheet_field::id) + "," +
                          column_identifier(sheet_field::overtime_periods) + "," +
                          column_identifier(sheet_field::leave_periods) + " from " +
                          bracketed_identifier(table) + where_clause(condition, params);
  const RecordSet rs = db.db_query(sql, params);
  if (!rs) return false;
  for (; !db.at_end(rs); db.move_next(rs))
    out.push_back(
        {db.field(rs, 1).to_text(), db.field(rs, 2).to_text(), db.field(rs, 3).to_text()});
  return true;
}

// The names of the records of the date, as stored; none when the query fails.
std::vector<std::string> names_on_date(AttendanceDb& db, std::string_view table,
                                       const std::string& date_text) {
  SheetCondition on_date;
  on_date.equals(sheet_field::date, date_text);
  const RecordSet rs = db.db_query("select " + column_identifier(sheet_field::name) + " from " +
                                       bracketed_identifier(table) + on_date.where(),
                                   on_date.params());
  std::vector<std::string> names;
  for (; !db.at_end(rs); db.move_next(rs)) names.push_back(db.field(rs, 1).to_text());
  return names;
}

}  // namespace

HoursDate hours_date(const DateTimeParts& when) {
  HoursDate date;
  date.year = when.year;
  date.month = when.month;
  date.day = when.day;
  DateTimeParts day_only{when.year, when.month, when.day, 0, 0, 0};
  double value = kMinDateTime;
  date_time_from_parts(day_only, value);
  date.date_text = date_time_to_text(value);
  const std::size_t day_mark = date.date_text.find("日");
  if (day_mark != std::string::npos) date.date_text.resize(day_mark + std::string("日").size());
  return date;
}

bool update_attendance_records(AttendanceDb& db, std::string_view table, int mode,
                               const RecordCondition& condition, const HoursBoxes& boxes) {
  std::vector<std::string> numbers;
  for (const NumberColumn& c : kTextNumberColumns) {
    std::optional<std::string> value = text_as_number(boxes.*c.box);
    if (!value) return false;
    numbers.push_back(std::move(*value));
  }
  const std::string regular = numeric_value(boxes.regular_hours);
  const std::string overtime = numeric_value(boxes.overtime);
  const std::string update = "update " + bracketed_identifier(table) + " set ";

  if (mode == kHoursModify) {
    std::vector<std::string> params = {regular, overtime, boxes.overtime_periods};
    std::string sql = update + assign(sheet_field::regular_hours) + "," +
                      assign(sheet_field::overtime_duration) + "," +
                      assign(sheet_field::overtime_periods);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      sql += "," + assign(kTextNumberColumns[i].field);
      params.push_back(numbers[i]);
    }
    sql += "," + assign(sheet_field::leave_periods);
    params.push_back(boxes.leave_periods);
    sql += where_clause(condition, params);
    return db.db_execute(sql, params);
  }

  const auto add_to = [](int field) {
    const std::string column = column_identifier(field);
    return column + " = " + column + " + ?";
  };
  std::string sums =
      add_to(sheet_field::regular_hours) + "," + add_to(sheet_field::overtime_duration);
  std::vector<std::string> sum_params = {regular, overtime};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    sums += "," + add_to(kTextNumberColumns[i].field);
    sum_params.push_back(numbers[i]);
  }
  const bool append_overtime = !boxes.overtime_periods.empty();
  const bool append_leave = !boxes.leave_periods.empty();
  if (!append_overtime && !append_leave) {
    std::vector<std::string> params = sum_params;
    const std::string sql = update + sums + where_clause(condition, params);
    return db.db_execute(sql, params);
  }

  // Each record appends the new ranges to its own: record by record, by key.
  std::vector<StoredRanges> records;
  if (!read_stored_ranges(db, table, condition, records)) return false;
  for (const StoredRanges& record : records) {
    std::vector<std::string> params = sum_params;
    std::string sql = update + sums;
    if (append_overtime) {
      sql += "," + assign(sheet_field::overtime_periods);
      params.push_back(appended_ranges(record.overtime_periods, boxes.overtime_periods));
    }
    if (append_leave) {
      sql += "," + assign(sheet_field::leave_periods);
      params.push_back(appended_ranges(record.leave_periods, boxes.leave_periods));
    }
    // The key is a stored value (text in a sheet made by another tool), so it is bound.
    sql += " where " + column_identifier(sheet_field::id) + " = ?";
    params.push_back(record.id);
    if (!db.db_execute(sql, params)) return false;
  }
  return true;
}

bool insert_attendance_record(AttendanceDb& db, std::string_view table, std::string_view name,
                              const HoursDate& date, const HoursBoxes& boxes,
                              bool regular_as_value) {
  std::optional<std::string> regular =
      regular_as_value ? numeric_value(boxes.regular_hours) : text_as_number(boxes.regular_hours);
  std::optional<std::string> overtime = text_as_number(boxes.overtime);
  if (!regular || !overtime) return false;
  std::vector<std::string> params = {std::string(name), date.date_text, *regular, *overtime,
                                     boxes.overtime_periods};
  for (const NumberColumn& c : kTextNumberColumns) {
    std::optional<std::string> value = text_as_number(boxes.*c.box);
    if (!value) return false;
    params.push_back(std::move(*value));
  }
  params.push_back(boxes.leave_periods);
  params.push_back(std::to_string(date.year));
  params.push_back(std::to_string(date.month));
  params.push_back(std::to_string(date.day));
  return db.db_execute(insert_record_statement(table), params);
}

bool has_records(AttendanceDb& db, std::string_view table, const RecordCondition& condition) {
  std::vector<std::string> params;
  const std::string sql = "select " + column_identifier(sheet_field::date) + " from " +
                          bracketed_identifier(table) + where_clause(condition, params);
  const RecordSet rs = db.db_query(sql, params);
  return !db.at_end(rs);
}

void read_record_fields(AttendanceDb& db, std::string_view table, const RecordCondition& condition,
                        const std::vector<FieldRequest>& fields) {
  std::vector<std::string> params;
  const std::string sql = select_all_statement(table) + where_clause(condition, params);
  const RecordSet rs = db.db_query(sql, params);
  if (db.at_end(rs)) return;
  for (const FieldRequest& f : fields)
    if (f.out) *f.out = db.field(rs, f.column).to_text();
}

std::string exclusion_text(std::string_view excluded_box) {
  if (excluded_box.empty()) return {};
  return " " + std::string(excluded_box) + " ";
}

bool is_excluded(std::string_view exclusion, std::string_view name) {
  return ascii_case_key(exclusion).find(" " + ascii_case_key(name) + " ") != std::string::npos;
}

HoursOutcome apply_hours(AttendanceDb& db, std::string_view table, const HoursRequest& request) {
  HoursOutcome outcome;
  // In this window an empty number box means 0; anything else must be a number.
  HoursRequest checked = request;
  for (std::string HoursBoxes::*box : kHoursNumberBoxes) {
    std::string& text = checked.boxes.*box;
    if (text.empty()) text = "0";
    if (!is_plain_decimal_number(text)) {
      outcome.refused_box = box;
      return outcome;
    }
  }
  // One add or modify is stored whole or not at all: a refusal part-way must not leave the
  // employees before it with the hours, which a retry would then add twice.
  DbTransaction transaction(db);
  if (!transaction.active()) return outcome;
  const HoursDate& date = checked.date;
  const HoursBoxes& boxes = checked.boxes;

  std::vector<std::string> names;
  if (checked.target == HoursTarget::all) {
    const std::string exclusion = exclusion_text(checked.excluded_box);
    for (const std::string& name : distinct_employees(checked.listed))
      if (!is_excluded(exclusion, name)) names.push_back(name);
  } else if (checked.target == HoursTarget::selected) {
    names = distinct_employees(checked.selected);
  } else {
    names = {checked.named_employee};
  }
  const bool named = checked.target == HoursTarget::named;

  // Who has records of the date, under which spellings: a query that cannot run finds nobody,
  // and each employee is then given a new record.
  const std::vector<std::string> on_date = names_on_date(db, table, date.date_text);
  const StoredSpellings spellings(on_date);
  std::unordered_set<std::string> keys_on_date;
  for (const std::string& name : on_date) keys_on_date.insert(employee_key(name));
  std::unordered_set<std::string> target_keys;
  for (const std::string& name : names) target_keys.insert(employee_key(name));
  // When every record of the date belongs to the employees the hours are for, one update of
  // the date does for all of them.
  const bool whole_date =
      !named && !keys_on_date.empty() &&
      std::all_of(keys_on_date.begin(), keys_on_date.end(),
                  [&](const std::string& key) { return target_keys.count(key); });

  bool ok = !names.empty();
  if (ok && whole_date)
    ok = update_attendance_records(db, table, checked.mode, {date.date_text, std::nullopt}, boxes);
  for (std::size_t i = 0; ok && i < names.size(); ++i) {
    const std::string& name = names[i];
    if (keys_on_date.count(employee_key(name)) == 0) {
      ok = insert_attendance_record(db, table, name, date, boxes, named);
      outcome.named_inserted = ok && named;
    } else if (!whole_date) {
      std::vector<std::string> others = spellings.of(name);
      others.erase(others.begin());
      ok = update_attendance_records(db, table, checked.mode,
                                     {date.date_text, name, std::move(others)}, boxes);
    }
  }
  outcome.succeeded = ok;
  if (outcome.succeeded && !transaction.commit()) outcome = {};
  return outcome;
}

}  // namespace vn
