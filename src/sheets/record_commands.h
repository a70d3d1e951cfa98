// Adding records to the bound sheet and removing them: the insert routine behind the
// record-entry window and the blank record of the records menu, deleting the cursor row's
// record, deleting by name and date, and clearing the whole sheet. Qt-free: messages and
// questions go out through UserPrompts.
#pragma once

#include <string>
#include <string_view>

#include "session/program_context.h"
#include "session/user_prompts.h"
#include "sheets/sheet_view.h"

namespace vn {

// The values of one new record, in the order of the sheet's columns after ID. The number
// columns take their text as a decimal number. The date text is not given: it is written from
// the year, month and day the record stores.
struct RecordValues {
  std::string name;
  std::string regular_hours;
  std::string overtime_duration;
  std::string overtime_periods;
  std::string piece_count;
  std::string absence_days;
  std::string late_minutes;
  std::string leave_duration;
  std::string leave_periods;
  std::string year;  // digits; empty: this year, likewise month and day
  std::string month;
  std::string day;
};

// What the ID cell of a new row shows when its record was inserted but could not be read back:
// not a number, so the row is not taken for an empty one, and edits and deletion of it are
// refused until the sheet is shown again.
inline constexpr std::string_view kUnreadRecordId = "?";

// Inserts the record into current_table unless a record of that name is there already, and
// shows it in the topmost of the empty rows at the bottom of the main grid (a row is appended
// when there is none). Over a query result the record gets a row inserted before the totals
// row, which is then added up again. The name goes in without the blanks around it and is
// refused when it holds a control character; the date must be a real day, its text "Y年M月D日"
// without leading zeros. true when the record was inserted.
bool insert_attendance_record(ProgramContext& context, const RecordValues& values,
                              UserPrompts& prompts);

// Menu "添加": a record without a name, dated today, with zero hours. Refused in free-table mode.
void add_blank_record(ProgramContext& context, UserPrompts& prompts);

// Menu "删除" and toolbar "删除记录": deletes the record of the main grid's cursor row and its
// grid row, and a query result's totals row leaves it out; the cursor stays on the same row
// number, which now holds the next record, or on the new last row when the last one went. With
// no record row left there is no cursor.
void delete_cursor_record(ProgramContext& context, UserPrompts& prompts);

// The boxes of the delete-records window; each condition only when its text is not empty.
struct DeleteConditions {
  std::string name;
  std::string year;
  std::string month;
  std::string day;
};
// Deletes the records of current_table matching every given condition (all of them when none is
// given), then runs current_query again into the grid and says how many went. More than one
// record is deleted only after a Yes to a question that gives their number. The name is taken
// without the blanks around it; one holding a control character is refused. true when the
// deletion ran. Like clear_sheet it takes the cursor cell's new text as its comparison text.
bool delete_specified_records(ProgramContext& context, const DeleteConditions& conditions,
                              UserPrompts& prompts);

// Menu "清空考勤表": after a Yes, deletes every record and shows the empty sheet.
void clear_sheet(ProgramContext& context, UserPrompts& prompts);

// The number a box text stands for, as plain decimal text: full-width characters folded and
// surrounding blanks dropped. false when it is no plain decimal number (an empty text included).
bool numeric_value_text(std::string_view text, std::string& out);

}  // namespace vn
