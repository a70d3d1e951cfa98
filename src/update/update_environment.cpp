/*
 * Collects the facts about the running process that an installation works from; a configured key
 * that does not decode becomes a default-constructed one.
 */
#include "update/update_environment.h"

#include <unistd.h>

#include <filesystem>

#include "settings/program_config.h"

namespace vn {
MinisignKey read_update_public_key(const std::string& program_folder) {
  return decode_minisign_key(read_update_public_key_text(program_folder)).value_or(MinisignKey{});
}

UpdateEnvironment current_update_environment(const std::string& program_folder) {
  UpdateEnvironment environment;
  environment.program_folder = program_folder;
  // With an error_code the call does not throw: an unreadable link leaves program_file empty.
  std::error_code ec;
  environment.program_file = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  environment.public_key = read_update_public_key(program_folder);
  environment.process_id = static_cast<long>(::getpid());
  return environment;
}

}  // namespace vn
