// Names in the settings file kqbpz.ini that several parts of the program share.
#pragma once

#include <string_view>

namespace vn {

inline constexpr std::string_view kSettingsFileName = "kqbpz.ini";

// General settings: current database and sheet, skin, hours-entry boxes, wage rates.
inline constexpr std::string_view kSectionPeizhi = "peizhi";
// Remembered database passwords, one key per database base name (see remembered_passwords.h).
inline constexpr std::string_view kSectionKmima = "kmima";
// Appearance of the main grid.
inline constexpr std::string_view kSectionJiemian = "jiemian";

}  // namespace vn
