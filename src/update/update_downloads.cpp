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

DownloadEngine& engine_locked(UpdateSession& session) {
  auto* engine = dynamic_cast<DownloadEngine*>(session.download_object.get());
  if (!engine) {
    session.download_object = std::make_unique<DownloadEngine>();
    engine = static_cast<DownloadEngine*>(session.download_object.get());
  }
  return *engine;
}

// Starts next_download_thread; the thread it replaces has finished its start already.
void start_next_thread_locked(UpdateSession& session, std::unique_lock<std::mutex>& lock) {
  std::thread previous = std::move(session.chain.next_thread);
  session.chain.next_thread = std::thread(next_download_thread, std::ref(session));
  lock.unlock();
  if (previous.joinable()) previous.join();
}

// A file whose signature or download cannot be trusted: what arrived of it goes, and the
// chain stops with it.
void drop_current_file(const std::string& program_folder, const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(update_signature_path(program_folder, name), ec);
  std::filesystem::remove(update_download_path(program_folder, name), ec);
}

int stopped_locked(UpdateSession& session) {
  session.chain.under_way = false;
  return 0;
}

// The chain stops at a file refused, unless it was ended meanwhile: the window hears of it
// (the handler runs under the lock, so the window cannot go while it runs), and what the chain
// left in the program folder goes.
int refused(UpdateSession& session, std::unique_lock<std::mutex>& lock) {
  DownloadChain& chain = session.chain;
  chain.under_way = false;
  if (chain.ended) return 0;
  if (chain.refused_handler) chain.refused_handler();
  const std::vector<std::string> names = session.update_file_list;
  lock.unlock();
  remove_update_leftovers(session.environment().program_folder, names);
  return 0;
}

int handle_notification(UpdateSession& session, int type, std::int64_t value) {
  DownloadChain& chain = session.chain;
  std::unique_lock lock(session.update_mutex);
  if (chain.ended) return 0;
  if (type == kDownloadSizeKnown) {
    if (!chain.signature_next) session.download_total_size = static_cast<double>(value);
    return 0;
  }
  if (type != kDownloadEnded) return 0;
  if (chain.signature_next) {
    // The signature says how large the file may be before a byte of it is fetched; one that
    // does not bind this file to this release ends the chain here.
    const std::string name = session.update_file_name;
    const std::string version = session.update_newest_version;
    lock.unlock();
    const UpdateEnvironment environment = session.environment();
    const std::optional<UpdateSignature> signature =
        read_update_signature(update_signature_path(environment.program_folder, name),
                              environment.public_key, name, version);
    if (!signature) drop_current_file(environment.program_folder, name);
    lock.lock();
    if (!signature) return refused(session, lock);
    if (chain.ended) return stopped_locked(session);
    chain.signed_size = signature->size;
    chain.signature_next = false;
    start_next_thread_locked(session, lock);
    return 0;
  }
  if (session.update_file_index < session.update_last_index) {
    lock.unlock();
    const bool installed = install_update_file(session);
    lock.lock();
    // A file that fails its check stops the chain.
    if (!installed) return refused(session, lock);
    if (chain.ended) return stopped_locked(session);
    ++chain.installed;
    ++session.update_file_index;
    chain.signature_next = true;
    start_next_thread_locked(session, lock);
    return 0;
  }
  chain.under_way = false;
  if (chain.last_handler) chain.last_handler();
  return 0;
}

}  // namespace

std::string update_download_path(const std::string& program_folder, const std::string& name) {
  return program_folder + "/" + name + ".tmp";
}

std::string update_signature_path(const std::string& program_folder, const std::string& name) {
  return program_folder + "/" + name + ".minisig.tmp";
}

void start_update_downloads(UpdateSession& session) {
  {
    std::lock_guard lock(session.update_mutex);
    session.chain.ended = false;
    session.chain.started = true;
    session.chain.under_way = true;
    session.chain.installed = 0;
    session.chain.signature_next = true;
    session.update_file_index = 1;
    session.update_last_index = static_cast<int>(session.update_file_list.size());
  }
  download_next_update_file(session);
}

void download_next_update_file(UpdateSession& session) {
  const DownloadChain& chain = session.chain;
  const UpdateEnvironment environment = session.environment();
  DownloadTask task;
  DownloadEngine* engine = nullptr;
  {
    std::unique_lock lock(session.update_mutex);
    if (chain.ended) {
      stopped_locked(session);
      return;
    }
    if (session.update_file_index < 1 ||
        session.update_file_index > static_cast<int>(session.update_file_list.size())) {
      refused(session, lock);
      return;
    }
    session.update_file_name =
        session.update_file_list[static_cast<std::size_t>(session.update_file_index) - 1];
    // Whatever the page says, an update writes no other names.
    if (!is_update_file_name(session.update_file_name)) {
      refused(session, lock);
      return;
    }
    // The server knows the names in GBK; they go into the address as they stand.
    const std::string address = session.update_base_address + utf8_to_gbk(session.update_file_name);
    DownloadTask& t = session.download_task;
    t.flags = 4096;
    t.connections = 1;
    t.connect_timeout_ms = 5000;
    t.send_timeout_ms = 5000;
    t.receive_timeout_ms = 10000;
    t.stop_wait_ms = 1000;
    t.receive_block = 10240;
    // The session stops its engine before it goes: no notification outlives it.
    t.notify = [&session](int type, std::int64_t value) {
      download_notify_callback(session, type, value);
    };
    if (chain.signature_next) {
      t.url = address + ".minisig";
      t.target_file = update_signature_path(environment.program_folder, session.update_file_name);
      t.max_bytes = static_cast<std::int64_t>(kMaxSignatureBytes);
    } else {
      session.download_temp_path =
          update_download_path(environment.program_folder, session.update_file_name);
      session.download_total_size = 0;
      t.url = address;
      t.target_file = session.download_temp_path;
      t.max_bytes = chain.signed_size;
    }
    task = t;
    engine = &engine_locked(session);
  }
  // Outside the lock: the engine may wait for the previous task's last notification.
  if (engine->start(task)) return;
  std::unique_lock lock(session.update_mutex);
  refused(session, lock);
}

void next_download_thread(UpdateSession& session) {
  // Nothing may leave a thread: a start that fails for want of memory is an update refused.
  try {
    download_next_update_file(session);
  } catch (...) {
    std::unique_lock lock(session.update_mutex);
    refused(session, lock);
  }
}

int download_notify_callback(UpdateSession& session, int type, std::int64_t value) {
  return handle_download_notification(session, type, value);
}

int handle_download_notification(UpdateSession& session, int type, std::int64_t value) {
  try {
    return handle_notification(session, type, value);
  } catch (...) {
    // Out of memory or threads: the update is refused, and what arrived of it goes.
    try {
      std::string name;
      {
        std::lock_guard lock(session.update_mutex);
        name = session.update_file_name;
      }
      drop_current_file(session.environment().program_folder, name);
      std::unique_lock lock(session.update_mutex);
      refused(session, lock);
    } catch (...) {
    }
    return 0;
  }
}

void set_last_download_handler(UpdateSession& session, std::function<void()> handler) {
  std::lock_guard lock(session.update_mutex);
  session.chain.last_handler = std::move(handler);
}

void set_refused_handler(UpdateSession& session, std::function<void()> handler) {
  std::lock_guard lock(session.update_mutex);
  session.chain.refused_handler = std::move(handler);
}

int update_files_installed(UpdateSession& session) {
  std::lock_guard lock(session.update_mutex);
  return session.chain.installed;
}

bool update_downloads_under_way(UpdateSession& session) {
  std::lock_guard lock(session.update_mutex);
  return session.chain.under_way;
}

int progress_percent(double received, double total) {
  if (!(total > 0)) return 0;
  const long percent = std::lround(received / total * 100.0);
  return static_cast<int>(std::clamp(percent, 0L, 100L));
}

int update_progress_percent(UpdateSession& session) {
  double total = 0;
  std::int64_t received = 0;
  {
    std::lock_guard lock(session.update_mutex);
    if (session.chain.signature_next) return 0;
    total = session.download_total_size;
    if (auto* engine = dynamic_cast<DownloadEngine*>(session.download_object.get()))
      received = engine->bytes_received();
  }
  return progress_percent(static_cast<double>(received), total);
}

}  // namespace vn
