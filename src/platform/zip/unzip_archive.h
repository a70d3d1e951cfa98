// Unpacking a zip archive into a folder. Qt-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vn {

// Where an archive entry goes, relative to the unpack folder, with "/" between parts; nothing
// when the entry would land outside the folder (an absolute path, a drive name, a ".." part).
// "\" counts as a separator; empty and "." parts are dropped, so "./" gives an empty path.
std::optional<std::string> archive_entry_path(std::string_view name);

// An entry that unzip_archive would write, as the archive's directory describes it.
struct ArchiveEntry {
  std::string path;  // below the folder, "/" between parts (archive_entry_path)
  bool folder = false;
  std::uint64_t size = 0;  // the file's bytes; the unpacking never writes more
  std::uint32_t crc = 0;   // their CRC-32
};

// The entries of the archive that unzip_archive would write (not those it refuses, nor the
// folder itself), in archive order; nothing when the archive's directory cannot be read to its
// end.
std::optional<std::vector<ArchiveEntry>> list_archive(const std::string& archive);

// True when the file at path holds exactly the entry's bytes: its size and CRC-32.
bool file_matches_entry(const std::string& path, const ArchiveEntry& entry);

struct UnzipReport {
  int written = 0;       // files written
  int refused = 0;       // entries not written because they would land outside the folder
  bool no_room = false;  // the entries would not fit on the folder's disk: nothing was written
};

// Unpacks every entry of the archive into folder (created when missing), creating sub-folders
// and replacing existing files, read-only ones included. Entries that would land outside the
// folder (see archive_entry_path, symbolic links, paths through a link already in the folder)
// are not written. Names not marked UTF-8 are read as GBK. An archive whose entries need more
// room than the folder's disk has free is not unpacked at all. True when the archive was read
// to its end and every other entry was written.
bool unzip_archive(const std::string& archive, const std::string& folder,
                   UnzipReport* report = nullptr);

}  // namespace vn
