// The program's global state: what its windows and threads share that neither the program
// context (the sheet state, the paths) nor a window or module of its own holds, with its initial
// value. One instance lives for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/download_task.h"

namespace vn {

struct Globals {
  // Written by the update-check thread and read by the update window: guarded by update_mutex.
  std::mutex update_mutex;
  std::string update_newest_version;
  std::vector<std::string> update_file_list;
  std::string update_auto_start;
  std::string update_notes;
  std::string update_base_address;
  std::string update_window_title;
  int update_applied = 0;

  int update_file_index = 0;
  int update_last_index = 0;
  std::string update_file_name;
  DownloadTask download_task;
  std::string download_temp_path;
  std::unique_ptr<DownloadObject> download_object;
  double download_total_size = 0;
};

// Held by a background thread (the update check) for as long as it may touch the global state.
// While one is held, free_globals stops the download but leaves the state in place, so a thread
// still waiting on the network when the program ends never writes into freed memory.
class GlobalsInUse {
 public:
  GlobalsInUse();
  ~GlobalsInUse();
  GlobalsInUse(const GlobalsInUse&) = delete;
  GlobalsInUse& operator=(const GlobalsInUse&) = delete;
};

// Creates the global state with its initial values (replacing any earlier one).
void init_globals();
// Releases the global state: stops a download that is still running and frees every text.
void free_globals();
// The global state of the run; init_globals must have run.
Globals& globals();

}  // namespace vn
