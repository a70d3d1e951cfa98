#include "platform/zip/unzip_archive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>

#include <filesystem>
#include <vector>

#include "platform/files/disk_room.h"
#include "platform/files/temporary_files.h"
#include "platform/text/text.h"

namespace vn {
namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned long kMadeOnUnix = 3;

// skipped covers folder entries and names that reduce to nothing, which appear in no count.
// refused is counted but leaves the overall result true; failed makes it false.
enum class Outcome { written, skipped, refused, failed };

class Archive {
 public:
  // unzOpen64 gives null for an archive it cannot open, so get() has to be tested before use.
  explicit Archive(const std::string& path) : file_(unzOpen64(path.c_str())) {}
  ~Archive() {
    if (file_) unzClose(file_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  unzFile get() const { return file_; }

 private:
  unzFile file_;
};

// Makes every folder of `parts` below root; a link on the way means the entry would escape.
Outcome make_folders(const std::string& root, const std::vector<std::string>& parts,
                     std::size_t count, std::string& path) {
  // path doubles as a result: on success it holds the deepest folder, to which the caller appends
  // the file name. Root itself is not tested here, so the target folder may be a link.
  path = root;
  for (std::size_t i = 0; i < count; ++i) {
    path += '/';
    path += parts[i];
    struct stat st {};
    // lstat looks at the link itself; stat would follow it, and a link to a folder would pass as a
    // plain folder.
    if (::lstat(path.c_str(), &st) != 0) {
      if (::mkdir(path.c_str(), 0755) != 0) return Outcome::failed;
      continue;
    }
    if (S_ISLNK(st.st_mode)) return Outcome::refused;
    if (!S_ISDIR(st.st_mode)) return Outcome::failed;
  }
  return Outcome::written;
}

// Expects the output of archive_entry_path, which has no empty parts: "a/b.txt" gives "a" and
// "b.txt".
std::vector<std::string> split_path(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    parts.push_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool copy_entry_data(unzFile zip, int fd) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    for (int done = 0; done < n;) {
      const ssize_t w = ::write(fd, buffer.data() + done, static_cast<std::size_t>(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += static_cast<int>(w);
    }
    if (!ok) break;
  }
  // A damaged entry shows as a CRC error when it is closed.
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
  return ok;
}

// The Unix mode bits of an entry made on Unix; 0 for others.
unsigned entry_mode(const unz_file_info64& info) {
  return (info.version >> 8) == kMadeOnUnix ? info.external_fa >> 16 : 0;
}

// What the archive's directory says of the current entry, and where it would go.
struct CurrentEntry {
  std::optional<std::string> relative;  // nothing: it would land outside the folder
  bool link = false;
  bool folder = false;
  unz_file_info64 info{};
};

bool read_current_entry(unzFile zip, CurrentEntry& entry) {
  unz_file_info64& info = entry.info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  std::string raw(info.size_filename, '\0');
  if (unzGetCurrentFileInfo64(zip, &info, raw.data(), static_cast<uLong>(raw.size() + 1), nullptr,
                              0, nullptr, 0) != UNZ_OK)
    return false;
  const std::string name = (info.flag & kUtf8NameFlag) ? raw : gbk_to_utf8(raw);
  entry.link = S_ISLNK(entry_mode(info));
  entry.relative = archive_entry_path(name);
  entry.folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
  return true;
}

// The entries that unpacking writes, read from the directory alone; false when it cannot be
// read to its end.
bool collect_entries(unzFile zip, std::vector<ArchiveEntry>& entries) {
  int status = unzGoToFirstFile(zip);
  while (status == UNZ_OK) {
    CurrentEntry entry;
    if (!read_current_entry(zip, entry)) return false;
    if (!entry.link && entry.relative && !entry.relative->empty())
      entries.push_back({*entry.relative, entry.folder,
                         entry.folder ? 0 : entry.info.uncompressed_size,
                         static_cast<std::uint32_t>(entry.info.crc)});
    status = unzGoToNextFile(zip);
  }
  return status == UNZ_END_OF_LIST_OF_FILE;
}

// Room on the disk of folder for the entries, each file in whole blocks and a block for each
// folder.
bool room_for(const std::vector<ArchiveEntry>& entries, const std::string& folder) {
  const std::optional<DiskRoom> room = disk_room_of(folder);
  if (!room) return false;
  const std::uint64_t block = room->block_size;
  const std::uint64_t free_blocks = room->free_blocks;
  std::uint64_t needed = 0;
  for (const ArchiveEntry& entry : entries) {
    needed += entry.folder ? 1 : entry.size / block + (entry.size % block != 0);
    if (needed > free_blocks) return false;
  }
  return true;
}

Outcome unpack_current(unzFile zip, const std::string& root) {
  CurrentEntry entry;
  if (!read_current_entry(zip, entry)) return Outcome::failed;
  if (entry.link || !entry.relative) return Outcome::refused;
  if (entry.relative->empty()) return Outcome::skipped;
  const bool is_folder = entry.folder;
  const unsigned mode = entry_mode(entry.info);
  const std::vector<std::string> parts = split_path(*entry.relative);
  std::string path;
  const Outcome folders =
      make_folders(root, parts, is_folder ? parts.size() : parts.size() - 1, path);
  if (folders != Outcome::written || is_folder)
    return folders == Outcome::written ? Outcome::skipped : folders;

  path += '/';
  path += parts.back();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Outcome::failed;
  // Written beside and renamed over the file that is there: the rename replaces a read-only
  // file or a link itself, never writes through one, and a kill part-way leaves the old file
  // whole instead of a cut one (the program itself, in an update).
  const mode_t file_mode = (mode & 0111) ? 0755 : 0644;
  std::string temp;
  const int fd = create_temporary_beside(path, temp, file_mode);
  if (fd < 0) return Outcome::failed;
  bool ok = copy_entry_data(zip, fd);
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return Outcome::failed;
  }
  return Outcome::written;
}

}  // namespace

std::optional<std::vector<ArchiveEntry>> list_archive(const std::string& archive) {
  Archive zip(archive);
  std::vector<ArchiveEntry> entries;
  if (!zip.get() || !collect_entries(zip.get(), entries)) return std::nullopt;
  return entries;
}

bool file_matches_entry(const std::string& path, const ArchiveEntry& entry) {
  if (entry.folder) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::array<unsigned char, 64 * 1024> block{};
  uLong crc = crc32(0, nullptr, 0);
  std::uint64_t size = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    size += static_cast<std::uint64_t>(n);
    if (size > entry.size) {
      ok = false;
      break;
    }
    crc = crc32(crc, block.data(), static_cast<uInt>(n));
  }
  ::close(fd);
  return ok && size == entry.size && static_cast<std::uint32_t>(crc) == entry.crc;
}

bool unzip_archive(const std::string& archive, const std::string& folder, UnzipReport* report) {
  UnzipReport counts;
  if (report) *report = counts;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) return false;
  Archive zip(archive);
  if (!zip.get()) return false;
  // What the entries say they hold is the most the unpacking writes: an archive whose entries
  // could not fit is refused before its first byte, instead of filling the disk.
  std::vector<ArchiveEntry> entries;
  if (!collect_entries(zip.get(), entries)) return false;
  if (!room_for(entries, folder)) {
    counts.no_room = true;
    if (report) *report = counts;
    return false;
  }
  bool ok = true;
  int status = unzGoToFirstFile(zip.get());
  while (status == UNZ_OK) {
    switch (unpack_current(zip.get(), folder)) {
      case Outcome::written:
        ++counts.written;
        break;
      case Outcome::refused:
        ++counts.refused;
        break;
      case Outcome::failed:
        ok = false;
        break;
      case Outcome::skipped:
        break;
    }
    status = unzGoToNextFile(zip.get());
  }
  if (status != UNZ_END_OF_LIST_OF_FILE) ok = false;
  if (report) *report = counts;
  return ok;
}

}  // namespace vn
