// Every file, section and key name of the two settings files, each named here once: kqbpz.ini,
// the user's settings, and vornetic.ini, the program's own configuration. Qt-free.
#pragma once

#include <string_view>

namespace vn {

// kqbpz.ini

inline constexpr std::string_view kSettingsFileName = "kqbpz.ini";

// General settings: current database and sheet, skin, hours-entry boxes, wage rates.
inline constexpr std::string_view kSectionPeizhi = "peizhi";
inline constexpr std::string_view kKeyCurrentDatabase = "dangqianku";
inline constexpr std::string_view kKeyCurrentSheet = "dangqianbiao";
inline constexpr std::string_view kKeySkin = "pifu";
// The hours-entry boxes, remembered as typed.
inline constexpr std::string_view kKeyRegularHours = "zhenbanGS";
inline constexpr std::string_view kKeyOvertimeHours = "jiabanGS";
inline constexpr std::string_view kKeyPieces = "jianshu";
inline constexpr std::string_view kKeyLeaveHours = "qingjiaSC";
// The wage rates.
inline constexpr std::string_view kKeyRegularRate = "zhenban";
inline constexpr std::string_view kKeyOvertimeRate = "jiaban";
inline constexpr std::string_view kKeyPiecePrice = "jijianfei";
inline constexpr std::string_view kKeyPieceUnit = "jijiandanwei";
inline constexpr std::string_view kKeyLateDeduction = "chidaoKC";
inline constexpr std::string_view kKeyAbsenceDeduction = "kuanggongKC";
inline constexpr std::string_view kKeyLeaveDeduction = "qinjiaKC";

// Remembered database passwords, one key per database base name (see remembered_passwords.h).
inline constexpr std::string_view kSectionKmima = "kmima";

// Appearance of the main grid (see grid/grid_appearance.h).
inline constexpr std::string_view kSectionJiemian = "jiemian";
inline constexpr std::string_view kKeyHeaderColour = "btbjs";
inline constexpr std::string_view kKeyLineColour = "xys";
inline constexpr std::string_view kKeyBackgroundColour = "bjys";
inline constexpr std::string_view kKeyTextColour = "wbys";
inline constexpr std::string_view kKeyLineWidth = "xiankuan";
inline constexpr std::string_view kKeyShowTopHeader = "hbt";
inline constexpr std::string_view kKeyShowLeftHeader = "lbt";

// vornetic.ini, beside the executable (see program_config.h)

inline constexpr const char* kProgramConfigFileName = "vornetic.ini";

inline constexpr std::string_view kSectionConfig = "config";
inline constexpr std::string_view kKeyUpdateServerAddress = "update_server_address";
inline constexpr std::string_view kKeyUpdateProgramNumber = "update_program_number";
inline constexpr std::string_view kKeyBuiltinDatabasePassword = "builtin_database_password";
// The base64 line of the key file that `minisign -G` wrote.
inline constexpr std::string_view kKeyUpdatePublicKey = "update_public_key";

}  // namespace vn
