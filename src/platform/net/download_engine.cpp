#include "platform/net/download_engine.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/files/disk_room.h"
#include "platform/net/curl_setup.h"
#include "platform/text/text.h"

namespace vn {
namespace {

bool has_prefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

constexpr long kMaxRedirects = 5;

// One transfer's state as curl's callbacks see it.
struct Transfer {
  CURL* curl = nullptr;
  int fd = -1;
  bool size_told = false;
  bool write_failed = false;
  bool too_large = false;           // more than the task's bound came, or was announced
  std::int64_t redirect_bytes = 0;  // the bodies of the redirects on the way
  const DownloadTask* task = nullptr;
  std::mutex* mutex = nullptr;
  bool* abort = nullptr;
  std::int64_t* received = nullptr;
};

// Nothing may unwind through curl or out of the engine's thread; false when the routine threw.
bool notify(const DownloadTask& task, int type, std::int64_t value) {
  if (!task.notify) return true;
  try {
    task.notify(type, value);
    return true;
  } catch (...) {
    return false;
  }
}

bool is_redirect(CURL* curl) {
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  return code >= 300 && code < 400;
}

std::size_t write_block(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::int64_t bound = t->task->max_bytes;
  // A redirect's own body is not the file, but it is held to the same bound: one that never
  // ends must not keep the download going.
  if (has_prefix(t->task->url, "http") && is_redirect(t->curl)) {
    t->redirect_bytes += static_cast<std::int64_t>(bytes);
    if (bound >= 0 && t->redirect_bytes > bound) {
      t->too_large = true;
      return 0;
    }
    return bytes;
  }
  if (!t->size_told) {
    t->size_told = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (bound >= 0 && length > bound) {
      t->too_large = true;
      return 0;
    }
    if (length >= 0 && !notify(*t->task, kDownloadSizeKnown, length)) return 0;
  }
  {
    std::lock_guard lock(*t->mutex);
    if (bound >= 0 && *t->received + static_cast<std::int64_t>(bytes) > bound) {
      t->too_large = true;
      return 0;
    }
  }
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(t->fd, data + done, bytes - done);
    if (n <= 0) {
      t->write_failed = true;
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

// Room for `bytes` more on the disk of the folder that holds path.
bool has_room_for(const std::string& path, std::int64_t bytes) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::optional<DiskRoom> room = disk_room_of(folder);
  return room && static_cast<std::uint64_t>(bytes) <= room->free_bytes();
}

std::string url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) return {};
  std::string out = ascii_case_key(text);
  curl_free(text);
  return out;
}

// A redirect is followed only to the scheme, host and port the task began with.
bool same_origin(const std::string& from, const std::string& to) {
  CURLU* a = curl_url();
  CURLU* b = curl_url();
  bool same = false;
  if (a && b && curl_url_set(a, CURLUPART_URL, from.c_str(), 0) == CURLUE_OK &&
      curl_url_set(b, CURLUPART_URL, to.c_str(), 0) == CURLUE_OK) {
    same = true;
    for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
      const std::string x = url_part(a, part);
      if (x.empty() || x != url_part(b, part)) same = false;
    }
  }
  curl_url_cleanup(a);
  curl_url_cleanup(b);
  return same;
}

// Runs the transfer, following redirects by hand so that each one can be checked first.
bool perform(CURL* h, const DownloadTask& task, const Transfer& t) {
  std::string url = task.url;
  for (long hop = 0;; ++hop) {
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    if (curl_easy_perform(h) != CURLE_OK || t.write_failed || t.too_large) return false;
    if (!has_prefix(url, "http") || !is_redirect(h)) return true;
    char* next = nullptr;
    curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next);
    if (task.follow_redirects == 0 || hop == kMaxRedirects || !next || !same_origin(task.url, next))
      return false;
    url = next;
  }
}

}  // namespace

DownloadEngine::~DownloadEngine() {
  stop();
  std::lock_guard lock(mutex_);
  if (worker_.joinable()) worker_.detach();  // only when destroyed from its own notification
}

bool DownloadEngine::start(const DownloadTask& task) {
  std::unique_lock lock(mutex_);
  if (state_ == State::ending && std::this_thread::get_id() == worker_id_) return false;
  released_.wait(lock, [this] { return state_ != State::ending; });
  if (state_ != State::idle) return false;
  if (worker_.joinable()) worker_.join();  // ended already; it touches nothing after release
  try {
    worker_ = std::thread(&DownloadEngine::run, this, task);
  } catch (...) {
    return false;  // no memory or thread for it: refused like a busy engine
  }
  state_ = State::running;
  abort_ = false;
  received_ = 0;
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
  bool complete = false;
  try {
    complete = transfer(task);
  } catch (...) {
    complete = false;  // out of memory: the download has failed
  }
  finish(task, complete);
}

bool DownloadEngine::transfer(const DownloadTask& task) {
  net_detail::CurlHandle curl;
  Transfer t;
  t.curl = curl.get();
  t.task = &task;
  t.mutex = &mutex_;
  t.abort = &abort_;
  t.received = &received_;
  // A bounded download that could not fit on the disk is not begun.
  const bool room = task.max_bytes < 0 || has_room_for(task.target_file, task.max_bytes);
  t.fd = room ? open_target(task.target_file) : -1;
  bool complete = false;
  if (curl && t.fd >= 0) {
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(task.connect_timeout_ms));
    // No byte for the receive time-out ends the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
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
    complete = perform(h, task, t);
    // An empty body never reached write_block: its size is told here.
    if (complete && !t.size_told) {
      std::int64_t got = 0;
      {
        std::lock_guard lock(mutex_);
        got = received_;
      }
      notify(task, kDownloadSizeKnown, got);
    }
  }
  if (t.fd >= 0) ::close(t.fd);
  // What came of a download stopped at its bound goes at once.
  if (t.too_large) ::unlink(task.target_file.c_str());
  return complete;
}

void DownloadEngine::finish(const DownloadTask& task, bool complete) {
  {
    std::lock_guard lock(mutex_);
    state_ = State::ending;
  }
  notify(task, kDownloadEnded, complete ? 1 : 0);
  {
    std::lock_guard lock(mutex_);
    state_ = State::idle;
    received_ = 0;
  }
  released_.notify_all();
}

}  // namespace vn
