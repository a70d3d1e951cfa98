// One run of the self-update: the offer the check took from the page, the download chain with
// its engine, where the update installs and whose key it trusts, and how the installation
// stage ends the program. Qt-free.
//
// Threads: the update-check thread writes the offer, the download engine's threads and the
// chain's short-lived threads write the download fields, and the update window reads them on
// the GUI thread; every field below update_mutex is read and written under it. A thread that
// may still use the session after the program's exit routine holds a share of it (see
// start_update_check), so it is freed only when the last of them lets go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/download_task.h"
#include "update/update_environment.h"

namespace vn {

// The chain's own state beside the download fields, under the same update_mutex.
struct DownloadChain {
  bool started = false;  // a chain ran: its files may be in the program folder
  bool ended = false;
  bool under_way = false;
  int installed = 0;             // files before the last put in place
  bool signature_next = true;    // the current file's signature comes before the file
  std::int64_t signed_size = 0;  // the current file's size as its signature gives it
  std::thread next_thread;
  std::function<void()> last_handler;
  std::function<void()> refused_handler;
};

class UpdateSession {
 public:
  UpdateSession() = default;
  // Ends the chain first: no thread of it touches the session afterwards.
  ~UpdateSession();
  UpdateSession(const UpdateSession&) = delete;
  UpdateSession& operator=(const UpdateSession&) = delete;

  std::mutex update_mutex;
  // The offer, written by the check.
  std::string update_newest_version;
  std::vector<std::string> update_file_list;
  std::string update_auto_start;
  std::string update_notes;
  std::string update_base_address;
  std::string update_window_title;
  int update_applied = 0;
  // The downloads.
  int update_file_index = 0;
  int update_last_index = 0;
  std::string update_file_name;
  DownloadTask download_task;
  std::string download_temp_path;
  std::unique_ptr<DownloadObject> download_object;
  double download_total_size = 0;
  DownloadChain chain;

  // Ends the download chain: no further download, installation or last-file handler runs once
  // it returns, and the download has stopped. Unless the installation stage has begun, what
  // the chain left in the program folder is removed. Not from a download notification. The
  // program's exit routine and the closing update window end it.
  void end_downloads();

  // Safe from any thread.
  void set_environment(const UpdateEnvironment& environment);
  UpdateEnvironment environment() const;

  // How the installation stage ends the program and runs the replacement script; unset, the
  // application's event loop ends with the code and run_update_script runs it. Tests replace
  // them so that nothing exits or runs. Safe from any thread.
  void set_end_program(std::function<void(int)> end_program);
  void set_script_runner(std::function<bool(const std::string&)> run_script);
  std::function<void(int)> end_program() const;
  std::function<bool(const std::string&)> script_runner() const;

 private:
  mutable std::mutex setup_mutex_;  // the environment and the two hooks
  UpdateEnvironment environment_;
  std::function<void(int)> end_program_;
  std::function<bool(const std::string&)> script_runner_;
};

}  // namespace vn
