// Writes zip archives for the tests, with any entry names, including hostile ones.
#pragma once

#include <minizip/zip.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace vn::test_support {

struct ZipEntry {
  std::string name;  // stored as given
  std::string data;
  bool utf8_name = true;   // marks the name as UTF-8; otherwise it is stored as raw bytes
  unsigned unix_mode = 0;  // e.g. S_IFLNK | 0777 for a symbolic link (data = its target)
};

inline bool make_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    const unsigned long flags = e.utf8_name ? (1u << 11) : 0;
    const unsigned long made_by = e.unix_mode ? (3u << 8) | 20 : 20;
    info.external_fa = static_cast<uLong>(e.unix_mode) << 16;
    ok = ok &&
         zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                 Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                 Z_DEFAULT_STRATEGY, nullptr, 0, made_by, flags, 0) == ZIP_OK;
    ok = ok &&
         zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace vn::test_support
