#include "settings/program_config.h"

#include <sys/stat.h>

#include "platform/profile/profile.h"
#include "settings/settings_file.h"

namespace vn {
namespace {

std::string config_path(const std::string& program_folder) {
  return program_folder + "/" + kProgramConfigFileName;
}

std::string read_config(const std::string& program_folder, std::string_view key) {
  return ini_read(config_path(program_folder), kSectionConfig, key);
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

std::string readable_password_warning(const std::string& program_folder,
                                      const ProgramConfig& config) {
  if (config.builtin_database_password.empty()) return {};
  const std::string path = config_path(program_folder);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || (info.st_mode & (S_IRGRP | S_IROTH)) == 0) return {};
  return "警告：" + path + " 中保存着数据库密码 " + std::string(kKeyBuiltinDatabasePassword) +
         "，但同组用户或其他用户也能读取这个文件；请只让本用户能读取它（chmod 600）";
}

}  // namespace vn
