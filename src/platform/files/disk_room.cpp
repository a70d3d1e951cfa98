/*
 * Asks statvfs about the folder, with 4096 as the block size when the system reports none.
 */
#include "platform/files/disk_room.h"

#include <sys/statvfs.h>

namespace vn {

std::optional<DiskRoom> disk_room_of(const std::string& folder) {
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
  DiskRoom room;
  room.block_size = disk.f_frsize ? disk.f_frsize : 4096;
  room.free_blocks = disk.f_bavail;
  return room;
}

}  // namespace vn
