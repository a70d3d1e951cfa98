#include "settings/program_config.h"

#include "platform/profile/profile.h"
#include "settings/settings_file.h"

namespace vn {
namespace {

std::string read_config(const std::string& program_folder, std::string_view key) {
  return ini_read(program_folder + "/" + kProgramConfigFileName, kSectionConfig, key);
}

}  // namespace

ProgramConfig read_program_config(const std::string& program_folder) {
  ProgramConfig config;
  config.update_server_address = read_config(program_folder, kKeyUpdateServerAddress);
  // The update check appends its own "/path"; a trailing "/" typed by hand would double it.
  while (!config.update_server_address.empty() && config.update_server_address.back() == '/') {
    config.update_server_address.pop_back();
  }
  config.update_program_number = read_config(program_folder, kKeyUpdateProgramNumber);
  config.builtin_database_password = read_config(program_folder, kKeyBuiltinDatabasePassword);
  return config;
}

std::string read_update_public_key_text(const std::string& program_folder) {
  return read_config(program_folder, kKeyUpdatePublicKey);
}

}  // namespace vn
