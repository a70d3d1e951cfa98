// The two texts of a record that say who and when: the employee's name as it is stored and
// compared, and the date text that must agree with the record's 年, 月 and 日. Window-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/text.h"

namespace vn {

// The name without the blanks around it (ASCII and full-width spaces): "周杰 " and "周杰" are one
// employee.
std::string trim_name_blanks(std::string_view name);

// A C0 control character (a pasted line break or tab), DEL or a C1 control character.
bool holds_control_character(std::string_view text);

// A name as an entry path takes it: the blanks around it removed. false (out untouched) when it
// holds a control character, which no name may hold.
bool clean_employee_name(std::string_view typed, std::string& out);

// What a window shows when it refuses such a name.
inline constexpr std::string_view kNameControlCharacterNotice =
    "姓名中不能含有换行、制表符等控制字符，请改正后再试。";

// The key under which stored names are one employee: blanks around them left out, and ASCII
// letter case aside, as the database compares texts.
std::string employee_key(std::string_view stored_name);

// The spellings under which each employee's records are stored ("周杰" and "周杰 "), so that a
// condition on the employee reaches all of them.
class StoredSpellings {
 public:
  StoredSpellings() = default;
  explicit StoredSpellings(const std::vector<std::string>& stored_names);
  // The name itself, then every other stored spelling of the same employee.
  std::vector<std::string> of(const std::string& name) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> by_key_;
};

// "Y年M月D日" without leading zeros: the one form in which a record stores its date.
std::string record_date_text(int year, int month, int day);

// A whole date read from a typed text: Y年M月D日, Y-M-D or Y/M/D, full-width digits and signs
// folded, leading zeros and blanks around it allowed; it must name a real day. Nothing for any
// other text.
std::optional<DateTimeParts> read_record_date(std::string_view text);

}  // namespace vn
