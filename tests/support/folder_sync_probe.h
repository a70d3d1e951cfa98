// Watches fsync for the whole test binary: every sync of a folder is recorded with the names the
// folder held at that moment, so a test can tell that a rename into place was made durable.
// Link the object library vn_test_folder_sync_probe to get it.
#pragma once

#include <string>
#include <vector>

namespace vn::test_support {

struct FolderSync {
  std::string folder;                // as the kernel names it
  std::vector<std::string> entries;  // sorted, when it was synced
};

// The folder syncs since the last clear, in order.
std::vector<FolderSync> folder_syncs();
void clear_folder_syncs();

// Whether `folder` was synced while it held `name` and no temporary file of the program's
// naming (".<name>.<pid>.<n>.tmp"): after the temporary was renamed into place.
bool folder_synced_holding(const std::string& folder, const std::string& name);

}  // namespace vn::test_support
