#include "update/update_check.h"

#include <mutex>
#include <thread>
#include <utility>

#include "platform/net/http_get.h"
#include "platform/ui/gui_thread.h"
#include "settings/program_config.h"
#include "update/update_environment.h"
#include "update/update_info.h"
#include "update/update_install.h"
#include "update/update_session.h"
#include "update/update_window.h"

namespace vn {

void start_update_check(std::shared_ptr<UpdateSession> session, std::string program_folder) {
  if (!session) return;
  std::thread([session = std::move(session), folder = std::move(program_folder)] {
    update_check_thread(*session, folder);
  }).detach();
}

void update_check_thread(UpdateSession& session, const std::string& program_folder) {
  // Nothing may leave the thread: a check that runs out of memory offers nothing.
  try {
    check_for_update(session, program_folder);
  } catch (...) {
  }
}

void check_for_update(UpdateSession& session, const std::string& program_folder) {
  // What an update killed part-way in an earlier run left: every installed file is whole,
  // old or new, and the rest goes.
  remove_update_leftovers(program_folder);
  const ProgramConfig config = read_program_config(program_folder);
  if (config.update_server_address.empty()) return;
  const UpdateEnvironment environment = current_update_environment(program_folder);
  if (!environment.public_key.usable()) return;
  session.set_environment(environment);
  std::string unused;
  fetch_update_info(session, kProgramVersion,
                    config.update_server_address + kUpdateInfoPath + config.update_program_number,
                    config.update_server_address + kUpdateFilesFolder, kUpdateWindowCaption,
                    unused);
}

std::string fetch_update_info(UpdateSession& session, const std::string& current_version,
                              const std::string& info_address, const std::string& base_address,
                              const std::string& window_title, std::string& fifth_field) {
  const std::string page = http_get(info_address);
  if (!take_update_offer(session, page, current_version, base_address, window_title, fifth_field))
    return {};
  std::string result;
  // The window belongs to the GUI thread, which also reads the result after it.
  run_on_gui_thread([&session, &result] {
    load_window<UpdateWindow>(nullptr, true, session);
    result = session.applied_version();
  });
  return result;
}

}  // namespace vn
