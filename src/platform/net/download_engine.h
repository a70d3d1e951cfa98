// The download engine: one task at a time, run on the engine's own thread. Qt-free.
//
// The task's notify routine is called on that thread with
//   kDownloadSizeKnown (3): value = the size in bytes of the file being downloaded, and
//   kDownloadEnded (4):     once, when the task has ended; value 1 when the whole file arrived,
//                           0 when the engine gave up (no connection, HTTP error, time-out, stop,
//                           a redirect to another scheme, host or port, more than max_bytes of
//                           the file or of the redirects' own bodies, or too little room for
//                           max_bytes on the target's disk; past the bound the partial file is
//                           deleted).
// The task is released only after the ended notification has returned.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/net/download_task.h"

namespace vn {

constexpr int kDownloadSizeKnown = 3;
constexpr int kDownloadEnded = 4;

class DownloadEngine final : public DownloadObject {
 public:
  DownloadEngine() = default;
  ~DownloadEngine() override;
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;

  // Starts task.url into task.target_file (replacing a file already there) and returns at once.
  // False while the engine holds a task. Called on another thread while the current task is
  // delivering its ended notification, it waits for the release; called from inside that
  // notification it is refused.
  bool start(const DownloadTask& task);
  // Bytes written by the active task so far; 0 when there is none.
  std::int64_t bytes_received() const;
  // Abandons the active task (it still ends with its ended notification) and waits for the
  // engine's thread. From inside a notification it only asks the task to end.
  void stop() override;

 private:
  enum class State { idle, running, ending };
  void run(DownloadTask task);
  bool transfer(const DownloadTask& task);
  void finish(const DownloadTask& task, bool complete);

  mutable std::mutex mutex_;
  std::condition_variable released_;
  State state_ = State::idle;
  bool abort_ = false;
  std::int64_t received_ = 0;
  std::thread worker_;
  std::thread::id worker_id_;
};

}  // namespace vn
