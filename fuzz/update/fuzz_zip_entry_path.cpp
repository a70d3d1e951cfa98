// Any bytes as a zip entry name: an accepted name must stay inside the unpack folder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/zip/unzip_archive.h"

// Checks each path that archive_entry_path accepts: no slash at either end, no backslash, null
// byte, empty part, "." or "..". A breach aborts, which the fuzzer reports as a crash; a refused
// name or an empty path passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> path = vn::archive_entry_path(name);
  if (!path) return 0;
  const std::string& p = *path;
  if (!p.empty() && (p.front() == '/' || p.back() == '/')) std::abort();
  if (p.find('\\') != std::string::npos || p.find('\0') != std::string::npos) std::abort();
  if (p.find("//") != std::string::npos) std::abort();
  std::size_t start = 0;
  // For "a/b" the parts start at 0 and 2; then start becomes 4, past the size 3, and the loop
  // ends.
  while (start <= p.size() && !p.empty()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    const std::string_view part = std::string_view(p).substr(start, end - start);
    if (part == ".." || part == ".") std::abort();
    start = end + 1;
  }
  return 0;
}
