#include "update/update_downloads.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/net/download_engine.h"
#include "platform/text/text.h"
#include "update/update_info.h"
#include "update/update_install.h"
#include "update/update_session.h"
#include "update/update_signature.h"

namespace vn {
namespace {

DownloadEngine& engine_of(std::unique_ptr<DownloadObject>& download_object) {
  auto* engine = dynamic_cast<DownloadEngine*>(download_object.get());
  if (!engine) {
    download_object = std::make_unique<DownloadEngine>();
    engine = static_cast<DownloadEngine*>(download_object.get());
  }
  return *engine;
}

// A file whose signature or download cannot be trusted: what arrived of it goes, and the
// chain stops with it.
void drop_current_file(const std::string& program_folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(update_signature_path(program_folder, name), ec);
  std::filesystem::remove(update_download_path(program_folder, name), ec);
}

}  // namespace

// Starts next_download_thread; the thread it replaces has finished its start already.
void UpdateSession::start_next_thread(Lock& lock) {
  std::thread previous = std::move(chain_.next_thread);
  chain_.next_thread = std::thread(&UpdateSession::next_download_thread, this);
  lock.unlock();
  if (previous.joinable()) previous.join();
}

int UpdateSession::stopped() {
  chain_.under_way = false;
  return 0;
}

// The chain stops at a file refused, unless it was ended meanwhile: the window hears of it
// (the handler runs under the lock, so the window cannot go while it runs), and what the chain
// left in the program folder goes.
int UpdateSession::refused(Lock& lock) {
  chain_.under_way = false;
  if (chain_.ended) return 0;
  if (chain_.refused_handler) chain_.refused_handler();
  const std::vector<std::string> names = offer_.file_list;
  lock.unlock();
  remove_update_leftovers(environment().program_folder, names);
  return 0;
}

int UpdateSession::handle_notification(int type, std::int64_t value) {
  Lock lock(update_mutex_);
  if (chain_.ended) return 0;
  if (type == kDownloadSizeKnown) {
    if (!chain_.signature_next) download_.total_size = static_cast<double>(value);
    return 0;
  }
  if (type != kDownloadEnded) return 0;
  if (chain_.signature_next) {
    // The signature says how large the file may be before a byte of it is fetched; one that
    // does not bind this file to this release ends the chain here.
    const std::string name = download_.file.name;
    const std::string version = offer_.newest_version;
    lock.unlock();
    const UpdateEnvironment setup = environment();
    const std::optional<UpdateSignature> signature = read_update_signature(
        update_signature_path(setup.program_folder, name), setup.public_key, name, version);
    if (!signature) drop_current_file(setup.program_folder, name);
    lock.lock();
    if (!signature) return refused(lock);
    if (chain_.ended) return stopped();
    chain_.signed_size = signature->size;
    chain_.signature_next = false;
    start_next_thread(lock);
    return 0;
  }
  if (download_.file_index < download_.last_index) {
    lock.unlock();
    const bool installed = install_update_file(*this);
    lock.lock();
    // A file that fails its check stops the chain.
    if (!installed) return refused(lock);
    if (chain_.ended) return stopped();
    ++chain_.installed;
    ++download_.file_index;
    chain_.signature_next = true;
    start_next_thread(lock);
    return 0;
  }
  chain_.under_way = false;
  if (chain_.last_handler) chain_.last_handler();
  return 0;
}

std::string update_download_path(const std::string& program_folder, const std::string& name) {
  return program_folder + "/" + name + ".tmp";
}

std::string update_signature_path(const std::string& program_folder, const std::string& name) {
  return program_folder + "/" + name + ".minisig.tmp";
}

void UpdateSession::start_downloads() {
  {
    std::lock_guard lock(update_mutex_);
    chain_.ended = false;
    chain_.started = true;
    chain_.under_way = true;
    chain_.installed = 0;
    chain_.signature_next = true;
    download_.file_index = 1;
    download_.last_index = static_cast<int>(offer_.file_list.size());
  }
  download_next_file();
}

// Starts the download of the file at the file index: its signature, then the file.
void UpdateSession::download_next_file() {
  const UpdateEnvironment setup = environment();
  DownloadTask task;
  DownloadEngine* engine = nullptr;
  {
    Lock lock(update_mutex_);
    if (chain_.ended) {
      stopped();
      return;
    }
    if (download_.file_index < 1 ||
        download_.file_index > static_cast<int>(offer_.file_list.size())) {
      refused(lock);
      return;
    }
    std::string& name = download_.file.name;
    name = offer_.file_list[static_cast<std::size_t>(download_.file_index) - 1];
    // Whatever the page says, an update writes no other names.
    if (!is_update_file_name(name)) {
      refused(lock);
      return;
    }
    // The server knows the names in GBK; they go into the address as they stand.
    const std::string address = offer_.base_address + utf8_to_gbk(name);
    DownloadTask& t = download_.task;
    t.flags = 4096;
    t.connections = 1;
    t.connect_timeout_ms = 5000;
    t.send_timeout_ms = 5000;
    t.receive_timeout_ms = 10000;
    t.stop_wait_ms = 1000;
    t.receive_block = 10240;
    // The session stops its engine before it goes: no notification outlives it.
    t.notify = [this](int type, std::int64_t value) { handle_download_notification(type, value); };
    if (chain_.signature_next) {
      t.url = address + ".minisig";
      t.target_file = update_signature_path(setup.program_folder, name);
      t.max_bytes = static_cast<std::int64_t>(kMaxSignatureBytes);
    } else {
      download_.file.temp_path = update_download_path(setup.program_folder, name);
      download_.total_size = 0;
      t.url = address;
      t.target_file = download_.file.temp_path;
      t.max_bytes = chain_.signed_size;
    }
    task = t;
    engine = &engine_of(download_object_);
  }
  // Outside the lock: the engine may wait for the previous task's last notification.
  if (engine->start(task)) return;
  Lock lock(update_mutex_);
  refused(lock);
}

// Body of the short-lived thread that starts the next download.
void UpdateSession::next_download_thread() {
  // Nothing may leave a thread: a start that fails for want of memory is an update refused.
  try {
    download_next_file();
  } catch (...) {
    Lock lock(update_mutex_);
    refused(lock);
  }
}

int UpdateSession::handle_download_notification(int type, std::int64_t value) {
  try {
    return handle_notification(type, value);
  } catch (...) {
    // Out of memory or threads: the update is refused, and what arrived of it goes.
    try {
      drop_current_file(environment().program_folder, current_file().name);
      Lock lock(update_mutex_);
      refused(lock);
    } catch (...) {
    }
    return 0;
  }
}

void UpdateSession::set_last_download_handler(std::function<void()> handler) {
  std::lock_guard lock(update_mutex_);
  chain_.last_handler = std::move(handler);
}

void UpdateSession::set_refused_handler(std::function<void()> handler) {
  std::lock_guard lock(update_mutex_);
  chain_.refused_handler = std::move(handler);
}

int UpdateSession::files_installed() const {
  std::lock_guard lock(update_mutex_);
  return chain_.installed;
}

bool UpdateSession::downloads_under_way() const {
  std::lock_guard lock(update_mutex_);
  return chain_.under_way;
}

int progress_percent(double received, double total) {
  if (!(total > 0)) return 0;
  const long percent = std::lround(received / total * 100.0);
  return static_cast<int>(std::clamp(percent, 0L, 100L));
}

int UpdateSession::progress_percent() const {
  double total = 0;
  std::int64_t received = 0;
  {
    std::lock_guard lock(update_mutex_);
    if (chain_.signature_next) return 0;
    total = download_.total_size;
    if (auto* engine = dynamic_cast<DownloadEngine*>(download_object_.get()))
      received = engine->bytes_received();
  }
  return vn::progress_percent(static_cast<double>(received), total);
}

}  // namespace vn
