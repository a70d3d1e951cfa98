// The kqbpz.ini settings of section peizhi, each read and written through one place: the current
// database and sheet, the skin number, the hours-entry boxes and the wage rates. Qt-free.
//
// Each call is one key-by-key read or write of the settings file, as ini_read and ini_write are;
// a write is true on success. A missing key reads as its default in settings_file.h.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace vn {

// The database file opened last; default_path when none is stored.
std::string read_current_database(const std::string& settings_path, std::string_view default_path);
bool write_current_database(const std::string& settings_path, std::string_view path);

// The sheet (table) bound last; empty when none is stored.
std::string read_current_sheet(const std::string& settings_path);
bool write_current_sheet(const std::string& settings_path, std::string_view table);

// The skin number as stored (text, "0" for no skin); kDefaultSkinNumber when none is stored.
// Start-up and the skin menu read it alike, so the menu steps from the skin that is showing.
std::string read_skin_number(const std::string& settings_path);
bool write_skin_number(const std::string& settings_path, int number);

// The hours-entry window's remembered boxes, as typed.
enum class RememberedHoursBox { regular_hours, overtime_hours, pieces, leave_hours };
std::string read_hours_box(const std::string& settings_path, RememberedHoursBox box);
bool write_hours_box(const std::string& settings_path, RememberedHoursBox box,
                     std::string_view text);

// The wage window's rate boxes, as typed.
struct WageRateTexts {
  std::string regular_rate;
  std::string overtime_rate;
  std::string piece_price;
  std::string piece_unit;
  std::string late_deduction;
  std::string absence_deduction;
  std::string leave_deduction;
};
WageRateTexts read_wage_rates(const std::string& settings_path);
// Writes all seven keys, key by key in the order jiaban, zhenban, kuanggongKC, chidaoKC,
// jijianfei, jijiandanwei, qinjiaKC; true when every write succeeded.
bool write_wage_rates(const std::string& settings_path, const WageRateTexts& rates);

}  // namespace vn
