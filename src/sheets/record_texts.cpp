/*
 * Reduces names and dates that can be typed or stored in several spellings to one form, so that
 * they can be compared. The name functions build on trim_name_blanks: clean_employee_name applies
 * it to typed text, and employee_key adds case folding. StoredSpellings groups the raw stored
 * names under that key and hands back those a condition has to list. For dates, record_date_text
 * writes the stored form and read_record_date parses typed text into parts.
 */
#include "sheets/record_texts.h"

#include <cstddef>

namespace vn {
namespace {

constexpr std::string_view kFullWidthSpace = "\u3000";

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string trim_name_blanks(std::string_view name) {
  // Removing one kind of blank can uncover the other, so passes repeat until one removes nothing.
  // With space, full-width space, space before a name, the first pass takes two and the second the
  // last. A name of blanks alone ends up empty.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view blank : {std::string_view(" "), kFullWidthSpace}) {
      while (starts_with(name, blank)) {
        name.remove_prefix(blank.size());
        trimmed = true;
      }
      while (ends_with(name, blank)) {
        name.remove_suffix(blank.size());
        trimmed = true;
      }
    }
  }
  return std::string(name);
}

bool holds_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, the bytes of a Chinese character are negative and would pass for
    // values below 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    // U+0080..U+009F is C2 80..C2 9F in UTF-8.
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

bool clean_employee_name(std::string_view typed, std::string& out) {
  if (holds_control_character(typed)) return false;
  out = trim_name_blanks(typed);
  return true;
}

std::string employee_key(std::string_view stored_name) {
  return ascii_case_key(trim_name_blanks(stored_name));
}

StoredSpellings::StoredSpellings(const std::vector<std::string>& stored_names) {
  for (const std::string& name : stored_names) {
    std::vector<std::string>& spellings = by_key_[employee_key(name)];
    bool known = false;
    for (const std::string& s : spellings) known = known || s == name;
    if (!known) spellings.push_back(name);
  }
}

std::vector<std::string> StoredSpellings::of(const std::string& name) const {
  // The name comes first even when no record holds it, so the list is never empty, as
  // SheetCondition::equals_any requires.
  std::vector<std::string> out = {name};
  const auto found = by_key_.find(employee_key(name));
  if (found == by_key_.end()) return out;
  // Spellings that differ only in letter case the database finds with the name itself.
  const std::string key = ascii_case_key(name);
  for (const std::string& s : found->second)
    if (ascii_case_key(s) != key) out.push_back(s);
  return out;
}

std::string record_date_text(int year, int month, int day) {
  return std::to_string(year) + "年" + std::to_string(month) + "月" + std::to_string(day) + "日";
}

std::optional<DateTimeParts> read_record_date(std::string_view text) {
  const std::string folded = trim_name_blanks(fold_full_width(text));
  // The date reader also takes a time of day after the date; a record's date is the date alone.
  const bool date_alone =
      ends_with(folded, "日") || folded.find_first_not_of("0123456789-/") == std::string::npos;
  // "2024-5-1 8:30" stops here because of its blank and colon.
  if (!date_alone) return std::nullopt;
  const double value = text_to_date_time(folded);
  if (value == kMinDateTime) return std::nullopt;
  return date_time_to_parts(value);
}

}  // namespace vn
