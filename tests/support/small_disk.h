// A full disk on demand: a child process that sees a small tmpfs of its own over a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vn::test_support {

struct SmallDiskRun {
  bool ran = false;     // false: this machine gives no mount namespace or tmpfs
  std::string failure;  // what the check in the child found wrong; empty when all held
};

// Forks a child that mounts a fresh tmpfs of `bytes` over `folder` (an existing folder) in a
// mount namespace of its own, so that nothing outside the child ever sees it, and runs `check`
// there: it returns what went wrong, or nothing. The tmpfs goes with the child. Call it while
// the process runs no other thread.
SmallDiskRun run_on_small_disk(const std::string& folder, std::uint64_t bytes,
                               const std::function<std::string()>& check);

// The bytes still free on the disk of folder.
std::uint64_t free_bytes(const std::string& folder);

}  // namespace vn::test_support
