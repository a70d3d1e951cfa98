/*
 * Rebuilds an entry name part by part as a relative path; one bad part rejects the whole name
 * instead of being cut out.
 */
#include "platform/zip/unzip_archive.h"

namespace vn {

std::optional<std::string> archive_entry_path(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.front() == '/' || name.front() == '\\') return std::nullopt;
  const char drive = name.size() >= 2 && name[1] == ':' ? name[0] : '\0';
  if ((drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z')) return std::nullopt;
  std::string path;
  std::size_t start = 0;
  // For "a\.//b/" the parts are "a", ".", "", "b" and "", which gives "a/b".
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    // C file calls stop at a NUL, so the path opened would differ from the one checked.
    if (part.find('\0') != std::string_view::npos) return std::nullopt;
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") {
      if (!path.empty()) path += '/';
      path += part;
    }
    start = end + 1;
  }
  return path;
}

}  // namespace vn
