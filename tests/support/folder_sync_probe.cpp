/*
 * Replaces fsync for the whole binary, noting each folder passed to it before handing the call on.
 * The records sit in one list behind a mutex, because syncs may come from different threads; tests
 * clear it, run the code and then query it.
 */
#include "support/folder_sync_probe.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "support/temp_folder.h"

namespace vn::test_support {
namespace {

std::mutex& probe_mutex() {
  static std::mutex m;
  return m;
}

std::vector<FolderSync>& recorded() {
  static std::vector<FolderSync> syncs;
  return syncs;
}

void record_if_folder(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) return;
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (error) return;
  // The folder is listed before the lock is taken and before the real sync runs.
  FolderSync sync{folder.string(), entries_in(folder.string())};
  std::lock_guard lock(probe_mutex());
  recorded().push_back(std::move(sync));
}

}  // namespace

std::vector<FolderSync> folder_syncs() {
  std::lock_guard lock(probe_mutex());
  return recorded();
}

void clear_folder_syncs() {
  std::lock_guard lock(probe_mutex());
  recorded().clear();
}

bool folder_synced_holding(const std::string& folder, const std::string& name) {
  std::error_code error;
  // The kernel names folders with links resolved, so the path asked for is resolved too before
  // comparing.
  const std::string wanted = std::filesystem::canonical(folder, error).string();
  for (const FolderSync& sync : folder_syncs()) {
    if (sync.folder != wanted) continue;
    const auto temporary = [](const std::string& n) {
      return n.size() > 5 && n.front() == '.' && n.ends_with(".tmp");
    };
    if (std::find(sync.entries.begin(), sync.entries.end(), name) != sync.entries.end() &&
        std::none_of(sync.entries.begin(), sync.entries.end(), temporary))
      return true;
  }
  return false;
}

}  // namespace vn::test_support

// Interposed over the C library's fsync, which it then calls.
extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  // RTLD_NEXT finds the next definition after this one; a plain call to fsync would recurse.
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  vn::test_support::record_if_folder(fd);
  return real ? real(fd) : -1;
}
