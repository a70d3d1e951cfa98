// The background update check started at the end of start-up.
#pragma once

#include <memory>
#include <string>

namespace vn {

class UpdateSession;

// Runs update_check_thread on a detached thread that holds a share of the session, so that a
// check still waiting on the network when the program ends never writes into freed memory.
// Without a session nothing is checked.
void start_update_check(std::shared_ptr<UpdateSession> session, std::string program_folder);

// Thread body: runs check_for_update and returns. program_folder is the executable's folder.
void update_check_thread(UpdateSession& session, const std::string& program_folder);

// First removes what a killed update left in program_folder. Then reads the update settings
// (vornetic.ini [config]: update_server_address, update_program_number, update_public_key);
// without an address or a usable key nothing is asked, since nothing could be installed.
// Otherwise asks the server and offers what it names.
void check_for_update(UpdateSession& session, const std::string& program_folder);

// Reads the information page; when it offers a version newer than current_version with at
// least one file, fills the session's offer and shows the update window modally (on the GUI
// thread, waiting for it). Returns update_newest_version when the installation stage ran,
// else "". fifth_field receives field 4 when the page has one.
std::string fetch_update_info(UpdateSession& session, const std::string& current_version,
                              const std::string& info_address, const std::string& base_address,
                              const std::string& window_title, std::string& fifth_field);

}  // namespace vn
