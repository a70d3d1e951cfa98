// The free room on the disk that holds a folder, as an unprivileged writer may use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vn {

struct DiskRoom {
  std::uint64_t block_size = 0;   // the disk's allocation unit in bytes
  std::uint64_t free_blocks = 0;  // blocks a writer that is not root may still fill

  std::uint64_t free_bytes() const { return block_size * free_blocks; }
};

// Nothing when the disk cannot be asked (the folder does not exist, say).
std::optional<DiskRoom> disk_room_of(const std::string& folder);

}  // namespace vn
