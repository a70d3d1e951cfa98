#include "sheets/sheet_query.h"

#include <array>
#include <unordered_set>
#include <utility>

#include "platform/text/text.h"
#include "session/user_prompts.h"
#include "sheets/record_texts.h"
#include "sheets/sheet_schema.h"
#include "sheets/sheet_view.h"

namespace vn {

bool numeric_condition_text(std::string_view text, std::string& out) {
  std::string plain;
  if (!folded_decimal_text(text, plain)) return false;
  std::string_view number = plain;
  out.clear();
  if (number.front() == '-') {
    out += '-';
    number.remove_prefix(1);
  }
  if (number.front() == '.') out += '0';
  if (number.back() == '.') number.remove_suffix(1);
  out += number;
  return true;
}

QueryStatement build_query_statement(std::string_view table, const QueryBoxes& boxes) {
  QueryStatement statement;
  // The statement is kept and run again without values: every value goes in as a literal.
  SheetCondition condition;
  if (!boxes.name.empty()) condition.equals_literal(sheet_field::name, quoted_literal(boxes.name));
  const std::array<std::pair<int, const std::string*>, 3> dates = {
      {{sheet_field::year, &boxes.year},
       {sheet_field::month, &boxes.month},
       {sheet_field::day, &boxes.day}}};
  for (const auto& [field, text] : dates) {
    if (text->empty()) continue;
    std::string number;
    if (numeric_condition_text(*text, number)) {
      condition.equals_literal(field, number);
    } else {
      condition.equals_literal(field, quoted_literal(*text));
      statement.compares_number_with_text = true;
    }
  }
  statement.sql = select_all_statement(table) + condition.where();
  return statement;
}

std::vector<std::string> query_name_items(AttendanceDb& db, std::string_view table) {
  std::vector<std::string> names;
  const RecordSet records = db.db_query(select_all_statement(table));
  FieldValue value;
  for (db.move_first(records); !db.at_end(records); db.move_next(records)) {
    db.read_field(records, sheet_field::name, value);
    names.push_back(value.to_text());
  }
  return names;
}

std::vector<std::string> distinct_employees(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const std::string& name : names)
    if (seen.insert(employee_key(name)).second) out.push_back(trim_name_blanks(name));
  return out;
}

int run_attendance_query(ProgramContext& context, const QueryBoxes& typed) {
  SheetState& sheet = context.sheet;
  QueryBoxes boxes = typed;
  if (!clean_employee_name(typed.name, boxes.name)) {
    if (context.prompts) context.prompts->warn(std::string(kNameControlCharacterNotice));
    return 0;
  }
  const QueryStatement statement = build_query_statement(sheet.current_table(), boxes);
  // SQLite would compare a number column with a text and find nothing; the statement counts
  // as failed, as the database this program was made for refuses it. No statement is kept for
  // a re-run, which then fails as well and leaves the grid as it is.
  keep_query_window_statement(context,
                              statement.compares_number_with_text ? std::string() : statement.sql);
  AttendanceDb& db = context.attendance_db;
  const RecordSet records =
      statement.compares_number_with_text ? RecordSet() : db.db_query(statement.sql);

  const int shown = fill_grid_with_totals(context, records);
  // The grid shows records of the sheet: a wage result's free-table mode ends here.
  if (records) rebind_current_sheet(context);
  return shown;
}

}  // namespace vn
