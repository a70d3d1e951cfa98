/*
 * Makes a uniquely named folder that lives as long as its object, and offers plain helpers to
 * list, read and write files, which report no failure to the caller.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vn::test_support {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  // mkdtemp replaces the six X in place, so it needs a writable string; path_ takes the name only
  // on success.
  std::string pattern = (fs::temp_directory_path() / "vn-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // A test may have locked the folder to make writes fail.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::entries() const { return entries_in(path_); }

std::vector<std::string> entries_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A failed step sets error and ends the loop; the names gathered up to then are still returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace vn::test_support
