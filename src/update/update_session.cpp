/*
 * Holds the state shared between the update window's side and the download threads, behind two
 * mutexes: update_mutex_ for the offer, the applied flag, the current file and the chain,
 * setup_mutex_ for the environment and the two callbacks. Getters return copies, so callers work
 * on a snapshot without holding a lock. No method here holds both mutexes at once, which leaves no
 * lock order to keep.
 */
#include "update/update_session.h"

#include "update/update_info.h"
#include "update/update_install.h"

namespace vn {

// A std::thread destroyed while still joinable terminates the program, so the chain is ended
// before the members go.
UpdateSession::~UpdateSession() { end_downloads(); }

UpdateOffer UpdateSession::offer() const {
  std::lock_guard lock(update_mutex_);
  return offer_;
}

void UpdateSession::set_offer(UpdateOffer offer) {
  std::lock_guard lock(update_mutex_);
  offer_ = std::move(offer);
}

bool UpdateSession::take_offer(const UpdateInfo& info, const std::string& base_address,
                               const std::string& window_title) {
  std::lock_guard lock(update_mutex_);
  // Stored before the early return: a page that offers nothing still updates the version, while
  // the other fields keep their earlier values.
  offer_.newest_version = info.newest_version;
  if (!info.offered) return false;
  offer_.file_list = info.file_list;
  if (info.auto_start) offer_.auto_start = *info.auto_start;
  if (info.notes) offer_.notes = *info.notes;
  offer_.base_address = base_address;
  offer_.window_title = window_title;
  return true;
}

std::string UpdateSession::notes_with_line_breaks() {
  std::lock_guard lock(update_mutex_);
  std::string& notes = offer_.notes;
  // Both the mark and its replacement are two characters long, so the search resumes just behind
  // the new line break. The stored notes are changed, and a second call finds nothing left to
  // replace.
  for (std::size_t at = notes.find("\\n"); at != std::string::npos; at = notes.find("\\n", at + 2))
    notes.replace(at, 2, "\r\n");
  return notes;
}

bool UpdateSession::applied() const {
  std::lock_guard lock(update_mutex_);
  return applied_;
}

void UpdateSession::set_applied(bool applied) {
  std::lock_guard lock(update_mutex_);
  applied_ = applied;
}

std::string UpdateSession::applied_version() const {
  std::lock_guard lock(update_mutex_);
  return applied_ ? offer_.newest_version : std::string();
}

UpdateCurrentFile UpdateSession::current_file() const {
  std::lock_guard lock(update_mutex_);
  UpdateCurrentFile file = download_.file;
  // The version is taken from the offer under the same lock; set_current_file does not set one.
  file.version = offer_.newest_version;
  return file;
}

void UpdateSession::set_current_file(const std::string& name, const std::string& temp_path) {
  std::lock_guard lock(update_mutex_);
  download_.file.name = name;
  download_.file.temp_path = temp_path;
}

UpdateDownloadState UpdateSession::download_state() const {
  std::lock_guard lock(update_mutex_);
  UpdateDownloadState state = download_;
  state.file.version = offer_.newest_version;
  return state;
}

void UpdateSession::set_download_object(std::unique_ptr<DownloadObject> download_object) {
  std::lock_guard lock(update_mutex_);
  download_object_ = std::move(download_object);
}

void UpdateSession::end_downloads() {
  // Filled under the lock but joined after its release: a thread waiting for update_mutex_ could
  // otherwise never finish. The pending thread must not call this method itself, since it would
  // join itself.
  std::thread pending;
  DownloadObject* engine = nullptr;
  bool leftovers = false;
  std::vector<std::string> names;
  {
    std::lock_guard lock(update_mutex_);
    chain_.ended = true;
    chain_.under_way = false;
    chain_.last_handler = nullptr;
    chain_.refused_handler = nullptr;
    pending = std::move(chain_.next_thread);
    engine = download_object_.get();
    // From the installation stage on, its files are its own: the program handed to the
    // script must stay.
    leftovers = chain_.started && !applied_;
    // Cleared once leftovers has been worked out, so a repeated call, such as the destructor's,
    // does not remove files again.
    chain_.started = false;
    names = offer_.file_list;
  }
  // The pending thread may still start one download, which is stopped right after; no thread
  // is started once the chain has ended.
  if (pending.joinable()) pending.join();
  // Only a raw pointer is held here, so the download object must not be replaced through
  // set_download_object until stop returns.
  if (engine) engine->stop();
  if (leftovers) remove_update_leftovers(environment().program_folder, names);
}

void UpdateSession::set_environment(const UpdateEnvironment& environment) {
  std::lock_guard lock(setup_mutex_);
  environment_ = environment;
}

UpdateEnvironment UpdateSession::environment() const {
  std::lock_guard lock(setup_mutex_);
  return environment_;
}

void UpdateSession::set_end_program(std::function<void(int)> end_program) {
  std::lock_guard lock(setup_mutex_);
  end_program_ = std::move(end_program);
}

void UpdateSession::set_script_runner(std::function<bool(const std::string&)> run_script) {
  std::lock_guard lock(setup_mutex_);
  script_runner_ = std::move(run_script);
}

std::function<void(int)> UpdateSession::end_program() const {
  // The callback is copied out, so it runs without setup_mutex_ and may itself call environment().
  std::lock_guard lock(setup_mutex_);
  return end_program_;
}

std::function<bool(const std::string&)> UpdateSession::script_runner() const {
  std::lock_guard lock(setup_mutex_);
  return script_runner_;
}

}  // namespace vn
