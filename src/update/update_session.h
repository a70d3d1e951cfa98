// One run of the self-update: the offer the check took from the page, the download chain with
// its engine, where the update installs and whose key it trusts, and how the installation
// stage ends the program. Qt-free.
//
// Threads: the update-check thread writes the offer, the download engine's threads and the
// chain's short-lived threads write the download state, and the update window reads them on
// the GUI thread. Every method locks the session itself and hands back copies, so no caller
// holds a reference into its state. A thread that may still use the session after the
// program's exit routine holds a share of it (see start_update_check), so it is freed only
// when the last of them lets go.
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

struct UpdateInfo;

// What the update page offered.
struct UpdateOffer {
  std::string newest_version;
  std::vector<std::string> file_list;
  std::string auto_start;  // "1": the download starts as the window opens
  std::string notes;
  std::string base_address;  // the folder the files are downloaded from
  std::string window_title;
};

// The file the chain is downloading or installing.
struct UpdateCurrentFile {
  std::string name;
  std::string temp_path;  // where its download is written
  std::string version;    // the version the update offers
};

// Where the download chain stands.
struct UpdateDownloadState {
  int file_index = 0;  // 1-based, into the offer's file list
  int last_index = 0;  // after this file the installation stage runs
  UpdateCurrentFile file;
  double total_size = 0;  // as the engine reported it for the current download
  DownloadTask task;      // the parameters of the current download
};

class UpdateSession {
 public:
  UpdateSession() = default;
  // Ends the chain first: no thread of it touches the session afterwards.
  ~UpdateSession();
  UpdateSession(const UpdateSession&) = delete;
  UpdateSession& operator=(const UpdateSession&) = delete;

  // The offer as the check left it.
  UpdateOffer offer() const;
  void set_offer(UpdateOffer offer);
  // The check's part: a readable page gives the newest version, and an offer the file list,
  // the addresses and what the page says of notes and automatic start; what it leaves out
  // stays as it was. True when something is offered.
  bool take_offer(const UpdateInfo& info, const std::string& base_address,
                  const std::string& window_title);
  // The notes with each "\n" the page wrote as two characters turned into a line break
  // (CR LF), kept so from now on.
  std::string notes_with_line_breaks();

  // The installation stage has run (whether it replaced the program or not).
  bool applied() const;
  void set_applied(bool applied);
  // The newest version once the installation stage has run, empty before.
  std::string applied_version() const;

  // The file being downloaded or installed; the installation stage names the program file
  // it took out of an archive.
  UpdateCurrentFile current_file() const;
  void set_current_file(const std::string& name, const std::string& temp_path);
  UpdateDownloadState download_state() const;
  // The download component the chain drives; a chain started later replaces one that is not
  // the program's download engine.
  void set_download_object(std::unique_ptr<DownloadObject> download_object);

  // The chain of downloads: each offered file in turn, its signature first (see
  // update_downloads.h). Starts at the first offered file.
  void start_downloads();
  // Runs on the engine's thread, once, when the last file has arrived.
  void set_last_download_handler(std::function<void()> handler);
  // Runs once when the chain stops at a file refused (its signature, its check, its
  // installation) or at a download the engine would not start; not when the chain is ended.
  // On the engine's thread or the one that started the download, with the session locked.
  void set_refused_handler(std::function<void()> handler);
  // The files before the last that this chain has put in place.
  int files_installed() const;
  // True from the first download until the chain stops: at a file refused, at a start the
  // engine refused, when the last file has been handed over, or when it was ended.
  bool downloads_under_way() const;
  // Received bytes of the current file as a whole percentage of its size (0 while unknown).
  int progress_percent() const;
  // The engine's notification routine. Type 3: the size of the file. Type 4: a download
  // ended. Returns 0.
  int handle_download_notification(int type, std::int64_t value);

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
  using Lock = std::unique_lock<std::mutex>;

  // The chain's own state beside the download fields.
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

  // The chain's steps (update_downloads.cpp); a `lock` argument holds update_mutex_.
  void download_next_file();
  void next_download_thread();
  int handle_notification(int type, std::int64_t value);
  void start_next_thread(Lock& lock);
  int refused(Lock& lock);
  int stopped();

  mutable std::mutex update_mutex_;  // everything below up to setup_mutex_
  UpdateOffer offer_;
  bool applied_ = false;
  UpdateDownloadState download_;
  std::unique_ptr<DownloadObject> download_object_;
  DownloadChain chain_;

  mutable std::mutex setup_mutex_;  // the environment and the two hooks
  UpdateEnvironment environment_;
  std::function<void(int)> end_program_;
  std::function<bool(const std::string&)> script_runner_;
};

}  // namespace vn
