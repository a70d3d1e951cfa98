/*
 * Makes temporary names that carry the writer's process id, and later reads that id back to decide
 * what may be deleted. create_temporary_beside() and writer_of() must agree on the name's shape,
 * or leftovers are no longer recognised. The target is split at its last slash, so a temporary
 * lands in the same folder and a rename over the target stays on one file system.
 */
#include "platform/files/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vn {
namespace {

constexpr std::string_view kSuffix = ".tmp";

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The writer's process id of one of our temporary names ("." name "." pid "." n ".tmp", then
// perhaps an SQLite suffix), with the name it was for; 0 for any other file name.
pid_t writer_of(std::string_view file, std::string& name) {
  if (file.size() < 2 || file[0] != '.') return 0;
  for (std::string_view sqlite_suffix : {"-journal", "-wal", "-shm"}) {
    if (file.size() > sqlite_suffix.size() &&
        file.substr(file.size() - sqlite_suffix.size()) == sqlite_suffix) {
      file.remove_suffix(sqlite_suffix.size());
      break;
    }
  }
  if (file.size() <= kSuffix.size() || file.substr(file.size() - kSuffix.size()) != kSuffix)
    return 0;
  file.remove_suffix(kSuffix.size());
  // The name is taken apart from the right because the target's own name may hold dots:
  // ".grid.v2.812.5.tmp" loses ".tmp", then "5", then "812", and leaves "grid.v2".
  const std::size_t counter_dot = file.rfind('.');
  if (counter_dot == std::string_view::npos || !all_digits(file.substr(counter_dot + 1))) return 0;
  file = file.substr(0, counter_dot);
  const std::size_t pid_dot = file.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return 0;
  const std::string_view pid = file.substr(pid_dot + 1);
  // Nine digits at most keep the number within a 32-bit pid_t.
  if (!all_digits(pid) || pid.size() > 9) return 0;
  name = std::string(file.substr(1, pid_dot - 1));
  return static_cast<pid_t>(std::atol(std::string(pid).c_str()));
}

// Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does, under
// another user.
bool is_running(pid_t pid) { return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int create_temporary_beside(const std::string& target, std::string& temp_path, mode_t mode) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = folder + "." + name + "." + std::to_string(getpid()) + "." +
                std::to_string(counter.fetch_add(1)) + std::string(kSuffix);
    // O_EXCL refuses a name that is already taken, so no existing file is opened; only that error
    // moves on to the next counter value, any other ends the search at once.
    const int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void remove_stale_temporaries(const std::string& folder, std::string_view name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  // Names are gathered first and unlinked after closedir(), so the folder does not change while it
  // is being read.
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    std::string for_name;
    const pid_t writer = writer_of(entry->d_name, for_name);
    if (writer > 0 && (name.empty() || for_name == name) && !is_running(writer))
      stale.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& file : stale)
    unlink((folder.empty() ? file : folder + "/" + file).c_str());
}

void sync_folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string folder = ".";
  if (slash != std::string::npos) folder = slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void remove_stale_temporaries_beside(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) return remove_stale_temporaries("", target);
  remove_stale_temporaries(slash == 0 ? "/" : target.substr(0, slash), target.substr(slash + 1));
}

}  // namespace vn
