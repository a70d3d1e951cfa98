#include "settings/program_config.h"

#include "platform/profile/profile.h"

namespace vn {

ProgramConfig read_program_config(const std::string& program_folder) {
  const std::string path = program_folder + "/" + kProgramConfigFileName;
  ProgramConfig config;
  config.update_server_address = ini_read(path, "config", "update_server_address");
  // The update check appends its own "/path"; a trailing "/" typed by hand would double it.
  while (!config.update_server_address.empty() && config.update_server_address.back() == '/') {
    config.update_server_address.pop_back();
  }
  config.update_program_number = ini_read(path, "config", "update_program_number");
  config.builtin_database_password = ini_read(path, "config", "builtin_database_password");
  return config;
}

}  // namespace vn
