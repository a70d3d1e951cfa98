// The kqbpz.ini settings that several parts of the program share, read and written through one
// place each: the current database and sheet, and the skin number. Qt-free.
//
// Each call is one key-by-key read or write of the settings file, as ini_read and ini_write are;
// a write is true on success.
#pragma once

#include <string>
#include <string_view>

namespace vn {

// The database file opened last; default_path when none is stored.
std::string read_current_database(const std::string& settings_path, std::string_view default_path);
bool write_current_database(const std::string& settings_path, std::string_view path);

// The sheet (table) bound last; empty when none is stored.
std::string read_current_sheet(const std::string& settings_path);
bool write_current_sheet(const std::string& settings_path, std::string_view table);

// The skin shown when none is stored.
inline constexpr std::string_view kDefaultSkinNumber = "3";

// The skin number as stored (text, "0" for no skin); kDefaultSkinNumber when none is stored.
// Start-up and the skin menu read it alike, so the menu steps from the skin that is showing.
std::string read_skin_number(const std::string& settings_path);
bool write_skin_number(const std::string& settings_path, int number);

}  // namespace vn
