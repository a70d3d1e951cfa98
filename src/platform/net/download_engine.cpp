/*
 * Runs one download at a time on a worker thread, with curl writing straight into the target file.
 * start hands a copy of the task to run, whose curl callbacks store the data, count it and watch
 * for an abort; finish then reports the end and frees the engine. mutex_ guards the state, the
 * abort flag and the byte count, which the callbacks reach through pointers in Transfer. It is
 * released around each notification, because a notify routine may call back into the engine.
 */
#include "platform/net/download_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/net/curl_setup.h"

namespace vn {
namespace {

bool has_prefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// One transfer's state as curl's callbacks see it.
struct Transfer {
  CURL* curl = nullptr;
  int fd = -1;
  bool size_told = false;
  bool write_failed = false;
  const DownloadTask* task = nullptr;
  std::mutex* mutex = nullptr;
  bool* abort = nullptr;
  std::int64_t* received = nullptr;
};

std::size_t write_block(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // The length is asked for at the first block, when the response headers are in. Curl gives -1
  // for an unknown length, and then no size is reported.
  if (!t->size_told) {
    t->size_told = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0 && t->task->notify) t->task->notify(kDownloadSizeKnown, length);
  }
  std::size_t done = 0;
  // write may take only part of a block: of 16384 bytes it might store 10000, and the next pass
  // offers the remaining 6384.
  while (done < bytes) {
    const ssize_t n = ::write(t->fd, data + done, bytes - done);
    if (n <= 0) {
      t->write_failed = true;
      // A count other than the one offered makes curl end the transfer with an error.
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  std::lock_guard lock(*t->mutex);
  *t->received += static_cast<std::int64_t>(bytes);
  return bytes;
}

int check_abort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  std::lock_guard lock(*t->mutex);
  // Nonzero makes curl_easy_perform fail, so a stopped task ends with value 0.
  return *t->abort ? 1 : 0;
}

// A target left by an earlier run is replaced, and a link planted under its name is not followed.
int open_target(const std::string& path) {
  ::unlink(path.c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace

DownloadEngine::~DownloadEngine() {
  stop();
  std::lock_guard lock(mutex_);
  if (worker_.joinable()) worker_.detach();  // only when destroyed from its own notification
}

bool DownloadEngine::start(const DownloadTask& task) {
  std::unique_lock lock(mutex_);
  // Waiting here would deadlock: the state leaves ending only after this very notification has
  // returned.
  if (state_ == State::ending && std::this_thread::get_id() == worker_id_) return false;
  released_.wait(lock, [this] { return state_ != State::ending; });
  // Checked again after the wait, as another waiting caller may have taken the engine first.
  if (state_ != State::idle) return false;
  if (worker_.joinable()) worker_.join();  // ended already; it touches nothing after release
  state_ = State::running;
  abort_ = false;
  received_ = 0;
  worker_ = std::thread(&DownloadEngine::run, this, task);
  // Set while the mutex is still held, so a stop called from the new thread's first notification
  // already finds its own id here.
  worker_id_ = worker_.get_id();
  return true;
}

std::int64_t DownloadEngine::bytes_received() const {
  std::lock_guard lock(mutex_);
  // The total stays readable during the ended notification, since finish clears it only
  // afterwards.
  return state_ == State::idle ? 0 : received_;
}

void DownloadEngine::stop() {
  std::thread ending;
  {
    std::lock_guard lock(mutex_);
    abort_ = true;
    if (std::this_thread::get_id() == worker_id_) return;
    // The thread is moved out and joined without the mutex, which the worker itself needs in order
    // to finish.
    ending = std::move(worker_);
    worker_id_ = {};
  }
  if (ending.joinable()) ending.join();
}

void DownloadEngine::run(DownloadTask task) {
  net_detail::CurlHandle curl;
  Transfer t;
  t.curl = curl.get();
  t.task = &task;
  t.mutex = &mutex_;
  t.abort = &abort_;
  t.received = &received_;
  t.fd = open_target(task.target_file);
  bool complete = false;
  if (curl && t.fd >= 0) {
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, task.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, task.follow_redirects != 0 ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(task.connect_timeout_ms));
    // No byte for the receive time-out ends the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Curl takes whole seconds and treats 0 as no limit, hence the minimum of 1: 2500 ms becomes 2
    // s, 500 ms becomes 1 s.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max(1, task.receive_timeout_ms / 1000)));
    if (task.speed_limit > 0)
      curl_easy_setopt(h, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(task.speed_limit));
    if (task.receive_block > 0)
      curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(task.receive_block));
    // The FTP login goes to FTP servers only, never as HTTP credentials.
    if (has_prefix(task.url, "ftp://")) {
      curl_easy_setopt(h, CURLOPT_USERNAME, task.ftp_user.c_str());
      curl_easy_setopt(h, CURLOPT_PASSWORD, task.ftp_password.c_str());
    }
    if (!task.referer.empty()) curl_easy_setopt(h, CURLOPT_REFERER, task.referer.c_str());
    if (!task.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, task.user_agent.c_str());
    if (!task.proxy.empty()) curl_easy_setopt(h, CURLOPT_PROXY, task.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write_block);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, check_abort);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    complete = curl_easy_perform(h) == CURLE_OK && !t.write_failed;
    // An empty body never reached write_block: its size is told here.
    if (complete && !t.size_told && task.notify) {
      std::int64_t got = 0;
      {
        std::lock_guard lock(mutex_);
        got = received_;
      }
      task.notify(kDownloadSizeKnown, got);
    }
  }
  // Closed before finish, so the file is no longer held open here when the ended notification
  // arrives.
  if (t.fd >= 0) ::close(t.fd);
  finish(task, complete);
}

void DownloadEngine::finish(const DownloadTask& task, bool complete) {
  {
    std::lock_guard lock(mutex_);
    state_ = State::ending;
  }
  if (task.notify) task.notify(kDownloadEnded, complete ? 1 : 0);
  {
    std::lock_guard lock(mutex_);
    state_ = State::idle;
    received_ = 0;
  }
  released_.notify_all();
}

}  // namespace vn
