// Adding hours to, or overwriting, the records of one date for all, selected or one named
// employee. The statements behind the hours-entry window, Qt-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/attendance_db.h"
#include "platform/text/text.h"

namespace vn {

// Mode 1 overwrites; any other mode adds.
constexpr int kHoursModify = 1;
constexpr int kHoursAdd = 0;

// The texts of the hours-entry boxes as they stand.
struct HoursBoxes {
  std::string regular_hours;
  std::string overtime;
  std::string overtime_periods;
  std::string pieces;
  std::string absence;
  std::string late;
  std::string leave;
  std::string leave_periods;
};

// The date the hours belong to: its text without time ("2024年5月3日") and its parts.
struct HoursDate {
  std::string date_text;
  int year = 0, month = 0, day = 0;
};
HoursDate hours_date(const DateTimeParts& when);

// The records of one date, or of one employee on that date.
struct RecordCondition {
  std::string date_text;
  std::optional<std::string> name;
  // Further spellings the employee's records are stored under ("周杰 " for "周杰").
  std::vector<std::string> other_spellings{};
};

// One update of every record of the sheet matching the condition: modify sets the boxes'
// values, add adds them to the stored ones and appends the time ranges. true also when no
// record matched; false when a box that must hold a plain decimal number does not, or the
// database refuses the statement.
bool update_attendance_records(AttendanceDb& db, std::string_view table, int mode,
                               const RecordCondition& condition, const HoursBoxes& boxes);

// One new record for the name. regular_as_value takes 正班工时 as the numeric value of its box
// (never failing) instead of the box text as a number.
bool insert_attendance_record(AttendanceDb& db, std::string_view table, std::string_view name,
                              const HoursDate& date, const HoursBoxes& boxes,
                              bool regular_as_value);

// true when the existence query ran and found a record of the condition.
bool has_records(AttendanceDb& db, std::string_view table, const RecordCondition& condition);

struct FieldRequest {
  std::string_view column;
  std::string* out;
};
// Reads the named columns of the first record matching the condition, each as text, into the
// outputs; outputs stay as they were when nothing matches.
void read_record_fields(AttendanceDb& db, std::string_view table, const RecordCondition& condition,
                        const std::vector<FieldRequest>& fields);

// " " + box text + " " when the box holds anything, else empty.
std::string exclusion_text(std::string_view excluded_box);
// A name is excluded when " " + name + " " occurs in the exclusion text, ASCII case aside: the
// records of such a name are the ones the name's condition reaches.
bool is_excluded(std::string_view exclusion, std::string_view name);

enum class HoursTarget { all, selected, named };

struct HoursRequest {
  int mode = kHoursAdd;
  HoursDate date;
  HoursBoxes boxes;
  HoursTarget target = HoursTarget::all;
  std::vector<std::string> listed;    // the employee list, first to last
  std::vector<std::string> selected;  // its selected items, in list order
  std::string excluded_box;
  std::string named_employee;  // not empty for the named target
};

// The boxes that take a number, in the order the window shows them.
inline constexpr std::string HoursBoxes::*kHoursNumberBoxes[] = {
    &HoursBoxes::regular_hours, &HoursBoxes::overtime, &HoursBoxes::pieces,
    &HoursBoxes::absence,       &HoursBoxes::late,     &HoursBoxes::leave};

struct HoursOutcome {
  bool succeeded = false;       // false also when nothing ran
  bool named_inserted = false;  // the named employee got a new record
  // The first number box that holds something other than a number; then nothing ran.
  std::string HoursBoxes::*refused_box = nullptr;
};

// First the number boxes: an empty one counts as 0, and one that holds no plain decimal number
// refuses the run. All and selected employees, and the named one, are updated where they have
// records of the date, under any spelling of the name ("周杰 " for "周杰"), and get a new record
// otherwise; the excluded ones are left out, and so are the records of employees the hours are
// not for. Stops at the first failure, and then nothing of the run is stored: it is one
// transaction.
HoursOutcome apply_hours(AttendanceDb& db, std::string_view table, const HoursRequest& request);

}  // namespace vn
