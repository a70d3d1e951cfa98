// The program's own configuration, beside the executable in "vornetic.ini", section [config]:
//
//   [config]
//   update_server_address=http://updates.example.com   (base address, no trailing "/")
//   update_program_number=17
//   builtin_database_password=...
//   update_public_key=...                              (see read_update_public_key_text)
//
// Every key may be missing; an empty update_server_address means no update check is made. The file
// is GBK like the settings file and is read through the same profile reader. Qt-free.
#pragma once

#include <string>

#include "settings/settings_file.h"

namespace vn {

struct ProgramConfig {
  std::string update_server_address;      // empty: no update check
  std::string update_program_number;      // the program's number on the update server
  std::string builtin_database_password;  // password of the default database file
};

// Reads program_folder + "/vornetic.ini"; a missing file gives the empty defaults.
ProgramConfig read_program_config(const std::string& program_folder);

// The publisher's minisign public key as stored, unchecked; empty when missing.
std::string read_update_public_key_text(const std::string& program_folder);

// The warning to give at start-up when the file holds builtin_database_password (not empty) and
// its group or others may read it; empty otherwise.
std::string readable_password_warning(const std::string& program_folder,
                                      const ProgramConfig& config);

}  // namespace vn
