// Temporary files written beside the file they are to replace, and renamed over it once whole.
// They are named ".<name>.<process id>.<n>.tmp", so that one left by a writer that was killed
// can be told from every other file and removed.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vn {

// Creates a new, empty temporary file beside `target` with the permission bits `mode` and
// returns its open descriptor (close-on-exec), its path in `temp_path`; -1 on failure.
int create_temporary_beside(const std::string& target, std::string& temp_path, mode_t mode);

// Removes the temporary files in `folder` whose writer no longer runs, with the journal, log
// and lock files SQLite may have left beside them; only those for the file `name` when it is
// not empty. Files of a running process, this one included, are left alone.
void remove_stale_temporaries(const std::string& folder, std::string_view name = {});

// The same for the temporary files of `target`, in its folder.
void remove_stale_temporaries_beside(const std::string& target);

// A temporary renamed over its target is only durable once the folder entry has reached the
// disk: syncs the folder that holds `path`. Every rename into place is followed by it.
void sync_folder_of(const std::string& path);

}  // namespace vn
