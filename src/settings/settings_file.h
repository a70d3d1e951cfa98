// Every file, section and key name of the two settings files, each named here once: kqbpz.ini,
// the user's settings, and vornetic.ini, the program's own configuration. Qt-free.
#pragma once

#include <string_view>

namespace vn {

// kqbpz.ini. A key's kDefault* beside it is what reading gives when the key is missing; a key
// without one reads as an empty text.

inline constexpr std::string_view kSettingsFileName = "kqbpz.ini";

// General settings: current database and sheet, skin, hours-entry boxes, wage rates.
inline constexpr std::string_view kSectionPeizhi = "peizhi";
// Its default is the program folder's lumosj.mdb, which the reader is given.
inline constexpr std::string_view kKeyCurrentDatabase = "dangqianku";
inline constexpr std::string_view kKeyCurrentSheet = "dangqianbiao";
inline constexpr std::string_view kKeySkin = "pifu";
inline constexpr std::string_view kDefaultSkinNumber = "3";  // "0" is no skin
// The hours-entry boxes, remembered as typed.
inline constexpr std::string_view kKeyRegularHours = "zhenbanGS";
inline constexpr std::string_view kDefaultRegularHours = "0";
inline constexpr std::string_view kKeyOvertimeHours = "jiabanGS";
inline constexpr std::string_view kDefaultOvertimeHours = "0";
inline constexpr std::string_view kKeyPieces = "jianshu";
inline constexpr std::string_view kDefaultPieces = "0";
inline constexpr std::string_view kKeyLeaveHours = "qingjiaSC";
inline constexpr std::string_view kDefaultLeaveHours = "0";
// The wage rates.
inline constexpr std::string_view kKeyRegularRate = "zhenban";
inline constexpr std::string_view kDefaultRegularRate = "0";
inline constexpr std::string_view kKeyOvertimeRate = "jiaban";
inline constexpr std::string_view kDefaultOvertimeRate = "0";
inline constexpr std::string_view kKeyPiecePrice = "jijianfei";
inline constexpr std::string_view kDefaultPiecePrice = "0";
inline constexpr std::string_view kKeyPieceUnit = "jijiandanwei";
inline constexpr std::string_view kDefaultPieceUnit = "1";
inline constexpr std::string_view kKeyLateDeduction = "chidaoKC";
inline constexpr std::string_view kDefaultLateDeduction = "0";
inline constexpr std::string_view kKeyAbsenceDeduction = "kuanggongKC";
inline constexpr std::string_view kDefaultAbsenceDeduction = "0";
inline constexpr std::string_view kKeyLeaveDeduction = "qinjiaKC";
inline constexpr std::string_view kDefaultLeaveDeduction = "0";

// Remembered database passwords, one key per database base name (see remembered_passwords.h).
inline constexpr std::string_view kSectionKmima = "kmima";

// Appearance of the main grid (see grid/grid_appearance.h). A missing or empty colour or width
// leaves the grid's own value.
inline constexpr std::string_view kSectionJiemian = "jiemian";
inline constexpr std::string_view kKeyHeaderColour = "btbjs";
inline constexpr std::string_view kKeyLineColour = "xys";
inline constexpr std::string_view kKeyBackgroundColour = "bjys";
inline constexpr std::string_view kKeyTextColour = "wbys";
inline constexpr std::string_view kKeyLineWidth = "xiankuan";
// The two title flags hold kTrueText or kFalseText.
inline constexpr std::string_view kTrueText = "真";
inline constexpr std::string_view kFalseText = "假";
inline constexpr std::string_view kKeyShowTopHeader = "hbt";
inline constexpr std::string_view kDefaultShowTopHeader = kTrueText;
inline constexpr std::string_view kKeyShowLeftHeader = "lbt";
inline constexpr std::string_view kDefaultShowLeftHeader = kTrueText;

// vornetic.ini, beside the executable (see program_config.h)

inline constexpr const char* kProgramConfigFileName = "vornetic.ini";

inline constexpr std::string_view kSectionConfig = "config";
inline constexpr std::string_view kKeyUpdateServerAddress = "update_server_address";
inline constexpr std::string_view kKeyUpdateProgramNumber = "update_program_number";
inline constexpr std::string_view kKeyBuiltinDatabasePassword = "builtin_database_password";
// The base64 line of the key file that `minisign -G` wrote.
inline constexpr std::string_view kKeyUpdatePublicKey = "update_public_key";

}  // namespace vn
