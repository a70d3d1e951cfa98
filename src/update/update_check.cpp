#include "update/update_check.h"

#include <mutex>

#include "platform/net/http_get.h"
#include "platform/ui/gui_thread.h"
#include "session/globals.h"
#include "settings/program_config.h"
#include "update/update_environment.h"
#include "update/update_info.h"
#include "update/update_window.h"

namespace vn {

void update_check_thread(const std::string& program_folder) {
  // Nothing may leave the thread: a check that runs out of memory offers nothing.
  try {
    check_for_update(program_folder);
  } catch (...) {
  }
}

void check_for_update(const std::string& program_folder) {
  const ProgramConfig config = read_program_config(program_folder);
  if (config.update_server_address.empty()) return;
  const UpdateEnvironment environment = current_update_environment(program_folder);
  if (!environment.public_key.usable()) return;
  set_update_environment(environment);
  std::string unused;
  fetch_update_info(kProgramVersion,
                    config.update_server_address + kUpdateInfoPath + config.update_program_number,
                    config.update_server_address + kUpdateFilesFolder, kUpdateWindowCaption,
                    unused);
}

std::string fetch_update_info(const std::string& current_version, const std::string& info_address,
                              const std::string& base_address, const std::string& window_title,
                              std::string& fifth_field) {
  const std::string page = http_get(info_address);
  if (!take_update_offer(page, current_version, base_address, window_title, fifth_field)) return {};
  std::string result;
  // The window and the globals read after it belong to the GUI thread, which also frees them.
  run_on_gui_thread([&result] {
    load_window<UpdateWindow>(nullptr, true);
    Globals& g = globals();
    std::lock_guard lock(g.update_mutex);
    if (g.update_applied == 1) result = g.update_newest_version;
  });
  return result;
}

}  // namespace vn
