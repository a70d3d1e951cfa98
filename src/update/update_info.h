// The update information page and the offer it makes. Qt-free.
//
// The page is GBK text with fields separated by "|": newest version, file names separated by
// ",", release notes ("\n" as two characters stands for a line break), "1" for an automatic
// start, and a fifth field that is read and not used.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/program_version.h"

namespace vn {

class UpdateSession;

inline constexpr const char* kUpdateInfoPath = "/gxxt/Dgxsj.asp?id=";
inline constexpr const char* kUpdateFilesFolder = "/xiaz/";
inline constexpr const char* kUpdateWindowCaption = "Vornetic--自动更新";

// Splits at separator: an empty part between two separators counts, an empty part after the
// last one does not, and an empty text has no parts.
std::vector<std::string> split_update_fields(std::string_view text, char separator);

// Not empty, not "." or "..", and no blank, control character (C0, DEL or C1), double quote or any
// of \ / : * ? < > | & ^ % ! ( ) ; = (nor an undecodable byte, U+FFFD).
bool is_plain_file_name(std::string_view name);

// True when offered is a dotted decimal version above own ("2.0.0.1" over "1.2.0.0"; missing
// parts count as 0). Anything that is not such a version is never newer.
bool is_newer_version(std::string_view offered, std::string_view own);

// A plain file name that an update may write: never the settings file, the program
// configuration, a database file of the program (".mdb", with the files SQLite keeps beside
// it) or a backup (".bak"), in any letter case.
bool is_update_file_name(std::string_view name);

struct UpdateInfo {
  bool readable = false;       // two fields or more: newest_version is the server's
  std::string newest_version;  // field 0
  std::optional<std::string> fifth_field;
  bool offered = false;  // a newer version with a good file list
  std::vector<std::string> file_list;
  std::optional<std::string> notes;       // field 2, when present
  std::optional<std::string> auto_start;  // field 3, when present
};

// Reads the page bytes (GBK); every text of the result is UTF-8. The last name is the new
// program: a page whose last name is neither an archive nor program_name (the running
// program's file name) offers nothing.
UpdateInfo parse_update_info(std::string_view page, std::string_view current_version,
                             std::string_view program_name);

// Steps of the check before the window: parses the page for the program file of the session's
// environment, sets the session's update_newest_version when the page is readable, the
// fifth-field output when there is one and, when something is offered, the rest of the
// session's offer. True when the update window is to be shown.
bool take_update_offer(UpdateSession& session, std::string_view page,
                       std::string_view current_version, const std::string& base_address,
                       const std::string& window_title, std::string& fifth_field);

}  // namespace vn
