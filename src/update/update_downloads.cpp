#include "update/update_downloads.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/net/download_engine.h"
#include "platform/text/text.h"
#include "session/globals.h"
#include "update/update_environment.h"
#include "update/update_info.h"
#include "update/update_install.h"
#include "update/update_signature.h"

namespace vn {
namespace {

// The chain's own state beside the update globals, under the same update_mutex.
struct Chain {
  // At process exit a thread may still be finishing its start; it must not end the process.
  ~Chain() {
    if (next_thread.joinable()) next_thread.detach();
  }
  bool ended = false;
  bool under_way = false;
  bool signature_next = true;    // the current file's signature comes before the file
  std::int64_t signed_size = 0;  // the current file's size as its signature gives it
  std::thread next_thread;
  std::function<void()> last_handler;
};

Chain chain;

DownloadEngine& engine_locked(Globals& g) {
  auto* engine = dynamic_cast<DownloadEngine*>(g.download_object.get());
  if (!engine) {
    g.download_object = std::make_unique<DownloadEngine>();
    engine = static_cast<DownloadEngine*>(g.download_object.get());
  }
  return *engine;
}

// Starts next_download_thread; the thread it replaces has finished its start already.
void start_next_thread_locked(std::unique_lock<std::mutex>& lock) {
  std::thread previous = std::move(chain.next_thread);
  chain.next_thread = std::thread(next_download_thread);
  lock.unlock();
  if (previous.joinable()) previous.join();
}

// A file whose signature or download cannot be trusted: what arrived of it goes, and the
// chain stops with it.
void drop_current_file(const std::string& program_folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(update_signature_path(program_folder, name), ec);
  std::filesystem::remove(program_folder + "/" + name + ".tmp", ec);
}

int stopped_locked() {
  chain.under_way = false;
  return 0;
}

int handle_notification(int type, std::int64_t value) {
  Globals& g = globals();
  std::unique_lock lock(g.update_mutex);
  if (chain.ended) return 0;
  if (type == kDownloadSizeKnown) {
    if (!chain.signature_next) g.download_total_size = static_cast<double>(value);
    return 0;
  }
  if (type != kDownloadEnded) return 0;
  if (chain.signature_next) {
    // The signature says how large the file may be before a byte of it is fetched; one that
    // does not bind this file to this release ends the chain here.
    const std::string name = g.update_file_name;
    const std::string version = g.update_newest_version;
    lock.unlock();
    const UpdateEnvironment environment = update_environment();
    const std::optional<UpdateSignature> signature =
        read_update_signature(update_signature_path(environment.program_folder, name),
                              environment.public_key, name, version);
    if (!signature) drop_current_file(environment.program_folder, name);
    lock.lock();
    if (!signature || chain.ended) return stopped_locked();
    chain.signed_size = signature->size;
    chain.signature_next = false;
    start_next_thread_locked(lock);
    return 0;
  }
  if (g.update_file_index < g.update_last_index) {
    lock.unlock();
    const bool installed = install_update_file();
    lock.lock();
    // A file that fails its check stops the chain.
    if (!installed || chain.ended) return stopped_locked();
    ++g.update_file_index;
    chain.signature_next = true;
    start_next_thread_locked(lock);
    return 0;
  }
  chain.under_way = false;
  if (chain.last_handler) chain.last_handler();
  return 0;
}

}  // namespace

std::string update_signature_path(const std::string& program_folder, const std::string& name) {
  return program_folder + "/" + name + ".minisig.tmp";
}

void start_update_downloads() {
  Globals& g = globals();
  {
    std::lock_guard lock(g.update_mutex);
    chain.ended = false;
    chain.under_way = true;
    chain.signature_next = true;
    g.update_file_index = 1;
    g.update_last_index = static_cast<int>(g.update_file_list.size());
  }
  download_next_update_file();
}

void download_next_update_file() {
  Globals& g = globals();
  const UpdateEnvironment environment = update_environment();
  DownloadTask task;
  DownloadEngine* engine = nullptr;
  {
    std::lock_guard lock(g.update_mutex);
    if (chain.ended || g.update_file_index < 1 ||
        g.update_file_index > static_cast<int>(g.update_file_list.size())) {
      stopped_locked();
      return;
    }
    g.update_file_name = g.update_file_list[static_cast<std::size_t>(g.update_file_index) - 1];
    // Whatever the page says, an update writes no other names.
    if (!is_update_file_name(g.update_file_name)) {
      stopped_locked();
      return;
    }
    // The server knows the names in GBK; they go into the address as they stand.
    const std::string address = g.update_base_address + utf8_to_gbk(g.update_file_name);
    DownloadTask& t = g.download_task;
    t.flags = 4096;
    t.connections = 1;
    t.connect_timeout_ms = 5000;
    t.send_timeout_ms = 5000;
    t.receive_timeout_ms = 10000;
    t.stop_wait_ms = 1000;
    t.receive_block = 10240;
    t.notify = [](int type, std::int64_t value) { download_notify_callback(type, value); };
    if (chain.signature_next) {
      t.url = address + ".minisig";
      t.target_file = update_signature_path(environment.program_folder, g.update_file_name);
      t.max_bytes = static_cast<std::int64_t>(kMaxSignatureBytes);
    } else {
      g.download_temp_path = environment.program_folder + "/" + g.update_file_name + ".tmp";
      g.download_total_size = 0;
      t.url = address;
      t.target_file = g.download_temp_path;
      t.max_bytes = chain.signed_size;
    }
    task = t;
    engine = &engine_locked(g);
  }
  // Outside the lock: the engine may wait for the previous task's last notification.
  if (engine->start(task)) return;
  std::lock_guard lock(g.update_mutex);
  stopped_locked();
}

void next_download_thread() {
  // Nothing may leave a thread: a start that fails for want of memory is an update refused.
  try {
    download_next_update_file();
  } catch (...) {
    std::lock_guard lock(globals().update_mutex);
    stopped_locked();
  }
}

int download_notify_callback(int type, std::int64_t value) {
  return handle_download_notification(type, value);
}

int handle_download_notification(int type, std::int64_t value) {
  try {
    return handle_notification(type, value);
  } catch (...) {
    // Out of memory or threads: the update is refused, and what arrived of it goes.
    try {
      std::string name;
      {
        std::lock_guard lock(globals().update_mutex);
        name = globals().update_file_name;
      }
      drop_current_file(update_environment().program_folder, name);
      std::lock_guard lock(globals().update_mutex);
      stopped_locked();
    } catch (...) {
    }
    return 0;
  }
}

void set_last_download_handler(std::function<void()> handler) {
  std::lock_guard lock(globals().update_mutex);
  chain.last_handler = std::move(handler);
}

void end_update_downloads() {
  Globals& g = globals();
  std::thread pending;
  DownloadObject* engine = nullptr;
  {
    std::lock_guard lock(g.update_mutex);
    chain.ended = true;
    chain.under_way = false;
    chain.last_handler = nullptr;
    pending = std::move(chain.next_thread);
    engine = g.download_object.get();
  }
  // The pending thread may still start one download, which is stopped right after; no thread
  // is started once the chain has ended.
  if (pending.joinable()) pending.join();
  if (engine) engine->stop();
}

bool update_downloads_under_way() {
  std::lock_guard lock(globals().update_mutex);
  return chain.under_way;
}

int progress_percent(double received, double total) {
  if (!(total > 0)) return 0;
  const long percent = std::lround(received / total * 100.0);
  return static_cast<int>(std::clamp(percent, 0L, 100L));
}

int update_progress_percent() {
  Globals& g = globals();
  double total = 0;
  std::int64_t received = 0;
  {
    std::lock_guard lock(g.update_mutex);
    if (chain.signature_next) return 0;
    total = g.download_total_size;
    if (auto* engine = dynamic_cast<DownloadEngine*>(g.download_object.get()))
      received = engine->bytes_received();
  }
  return progress_percent(static_cast<double>(received), total);
}

}  // namespace vn
