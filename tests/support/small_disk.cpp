/*
 * Runs a check in a forked child that sees a size-limited tmpfs at the given folder, while the
 * parent's mounts stay as they were. The child sends its outcome through a pipe: nothing for
 * success, a failure text, or one marker byte when the mount could not be set up. The parent reads
 * to the end, then reaps the child.
 */
#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace vn::test_support {
namespace {

constexpr char kNoMount = '\x01';

// Opens existing files only, and writes in one call because the kernel takes an ID map in a single
// write.
bool write_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

// A mount namespace of its own: as root directly, otherwise inside a user namespace that
// maps this user to root.
bool own_mount_namespace() {
  if (::unshare(CLONE_NEWNS) == 0) return true;
  // Read before unshare: inside the new, still unmapped user namespace both would give the
  // overflow ID.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // Without privileges, gid_map can be written only after setgroups is denied.
  write_file("/proc/self/setgroups", "deny");
  // For user 1000 this writes "0 1000 1": ID 0 inside is 1000 outside, for a range of one.
  return write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

void send_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

SmallDiskRun run_on_small_disk(const std::string& folder, std::uint64_t bytes,
                               const std::function<std::string()>& check) {
  SmallDiskRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  // Output still buffered at the fork would exist in both processes and could appear twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    // Private first, so that the tmpfs never shows in the parent's namespace.
    if (!own_mount_namespace() ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) !=
            0) {
      send_all(fds[1], std::string(1, kNoMount));
      ::_exit(0);
    }
    std::string failure;
    // An exception leaving this block would unwind into the caller's code in the child process.
    try {
      failure = check();
    } catch (...) {
      failure = "the check threw";
    }
    send_all(fds[1], failure);
    ::_exit(0);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    return run;
  }
  // Reading comes before waitpid, since a text larger than the pipe's buffer blocks the child
  // until it is drained.
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got.size() == 1 && got[0] == kNoMount) return run;
  run.ran = true;
  run.failure = got;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    run.failure += " (the child ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  return run;
}

std::uint64_t free_bytes(const std::string& folder) {
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) != 0) return 0;
  // Counts blocks open to unprivileged users, in fragment units: 256 blocks of 4096 give 1048576.
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

}  // namespace vn::test_support
