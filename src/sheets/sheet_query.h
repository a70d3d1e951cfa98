// The query window's work without the window: the condition built from its four boxes, the
// statement run, and the matching records with a totals row in the main grid. Qt-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "session/program_context.h"

namespace vn {

// A box text meant as a number: full-width characters folded, blanks around it dropped, and a
// plain decimal number ("-", digits, at most one ".") written the way SQL reads it (".5" as
// "0.5", "5." as "5"). false when the text is no such number.
bool numeric_condition_text(std::string_view text, std::string& out);

struct QueryBoxes {
  std::string name;
  std::string year;
  std::string month;
  std::string day;
};

struct QueryStatement {
  std::string sql;
  // A date box holds a text that is not a number: it went in as a quoted literal, which a
  // number column refuses, so the statement fails.
  bool compares_number_with_text = false;
};

// "select * from [sheet]" with " where " and the comparisons of the non-empty boxes, in the
// order name, year, month, day, joined by " and ". The name is a quoted literal, a number a
// numeric literal.
QueryStatement build_query_statement(std::string_view table, const QueryBoxes& boxes);

// One name per record of the sheet, in the order the records come; empty when the query fails.
std::vector<std::string> query_name_items(AttendanceDb& db, std::string_view table);

// The names in their order, one per employee, without the blanks around them: names that differ
// only in those blanks or in ASCII case (as the database compares them) are one, under the
// spelling met first. Adding hours goes through the listed and selected names this way, so a
// name given twice gets the hours once; the hours window and the wages list employees so.
std::vector<std::string> distinct_employees(const std::vector<std::string>& names);

// The run button: current_query := the statement (also when it fails; empty when a date box
// holds no number, so that a re-run fails too); the main grid is reset to the attendance
// layout; the records follow from row 1, then the "总计" row. A failed query or one without
// records leaves the titles only. Records beyond the grid's last row but one are not shown (the
// user is told how many) yet count in the totals. A query that ran binds the sheet again
// (caption, free-table mode off). The name is taken without the blanks around it; a name that
// holds a control character is refused with a warning, and nothing else happens. Returns the
// number of records shown.
int run_attendance_query(ProgramContext& context, const QueryBoxes& boxes);

}  // namespace vn
