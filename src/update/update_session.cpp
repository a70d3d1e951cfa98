#include "update/update_session.h"

#include "update/update_install.h"

namespace vn {

UpdateSession::~UpdateSession() { end_downloads(); }

void UpdateSession::end_downloads() {
  std::thread pending;
  DownloadObject* engine = nullptr;
  bool leftovers = false;
  std::vector<std::string> names;
  {
    std::lock_guard lock(update_mutex);
    chain.ended = true;
    chain.under_way = false;
    chain.last_handler = nullptr;
    chain.refused_handler = nullptr;
    pending = std::move(chain.next_thread);
    engine = download_object.get();
    // From the installation stage on, its files are its own: the program handed to the
    // script must stay.
    leftovers = chain.started && update_applied != 1;
    chain.started = false;
    names = update_file_list;
  }
  // The pending thread may still start one download, which is stopped right after; no thread
  // is started once the chain has ended.
  if (pending.joinable()) pending.join();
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
  std::lock_guard lock(setup_mutex_);
  return end_program_;
}

std::function<bool(const std::string&)> UpdateSession::script_runner() const {
  std::lock_guard lock(setup_mutex_);
  return script_runner_;
}

}  // namespace vn
