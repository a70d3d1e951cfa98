// Unpacking a zip archive into a folder. Qt-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vn {

// Where an archive entry goes, relative to the unpack folder, with "/" between parts; nothing
// when the entry would land outside the folder (an absolute path, a drive name, a ".." part).
// "\" counts as a separator; empty and "." parts are dropped, so "./" gives an empty path.
std::optional<std::string> archive_entry_path(std::string_view name);

struct UnzipReport {
  int written = 0;  // files written
  int refused = 0;  // entries not written because they would land outside the folder
};

// Unpacks every entry of the archive into folder (created when missing), creating sub-folders
// and replacing existing files, read-only ones included. Entries that would land outside the
// folder (see archive_entry_path, symbolic links, paths through a link already in the folder)
// are not written. Names not marked UTF-8 are read as GBK. True when the archive was read to
// its end and every other entry was written.
bool unzip_archive(const std::string& archive, const std::string& folder,
                   UnzipReport* report = nullptr);

}  // namespace vn
