#include "grid/grid_appearance.h"

#include "platform/profile/profile.h"
#include "platform/text/text.h"

namespace vn {
namespace {

// Reads an integer setting; false (value untouched) when the key is missing or empty.
bool read_integer(const std::string& settings_path, std::string_view key, int& value) {
  // Absence is reported apart from the value because 0 is a valid colour, black, and could not
  // also mean "not set".
  const std::string text = ini_read(settings_path, kSectionJiemian, key);
  if (text.empty()) return false;
  value = text_to_integer(text);
  return true;
}

}  // namespace

void apply_interface_settings(GridModel& grid, const std::string& settings_path) {
  int value = 0;
  if (read_integer(settings_path, kKeyHeaderColour, value)) grid.set_title_background_colour(value);
  if (read_integer(settings_path, kKeyLineColour, value)) grid.set_line_colour(value);
  if (read_integer(settings_path, kKeyBackgroundColour, value)) grid.set_background_colour(value);
  if (read_integer(settings_path, kKeyTextColour, value)) grid.set_text_colour(value);
  if (read_integer(settings_path, kKeyLineWidth, value)) grid.set_line_width(value);
  if (ini_read(settings_path, kSectionJiemian, kKeyShowLeftHeader, kDefaultShowLeftHeader) ==
      kFalseText)
    grid.set_fixed_columns(0);
  if (ini_read(settings_path, kSectionJiemian, kKeyShowTopHeader, kDefaultShowTopHeader) ==
      kFalseText)
    grid.set_fixed_rows(0);
}

bool save_grid_appearance(const std::string& settings_path, const GridAppearance& appearance) {
  const auto write = [&](std::string_view key, std::string_view value) {
    return ini_write(settings_path, kSectionJiemian, key, value);
  };
  const auto flag = [](bool on) { return on ? kTrueText : kFalseText; };
  // Every key is attempted even after a failed one, as each is its own write.
  bool ok = write(kKeyLineColour, std::to_string(appearance.line_colour));
  // &= always evaluates its right side, where && would skip the remaining writes after a failure;
  // once false, ok stays false.
  ok &= write(kKeyHeaderColour, std::to_string(appearance.header_colour));
  ok &= write(kKeyBackgroundColour, std::to_string(appearance.background_colour));
  ok &= write(kKeyTextColour, std::to_string(appearance.text_colour));
  ok &= write(kKeyShowTopHeader, flag(appearance.show_top_header));
  ok &= write(kKeyShowLeftHeader, flag(appearance.show_left_header));
  // Saved without conversion; the number is worked out on reading, so a stored "abc" comes back as
  // width 0.
  ok &= write(kKeyLineWidth, appearance.line_width);
  return ok;
}

}  // namespace vn
