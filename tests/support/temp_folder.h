// A fresh folder under the system's temporary folder, removed with everything in it, and the
// small file helpers the tests around it share.
#pragma once

#include <string>
#include <vector>

namespace vn::test_support {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder itself, without a trailing "/"; empty when it could not be made.
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // The names directly in the folder, sorted.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

// The names directly in a folder, sorted; none when it cannot be read.
std::vector<std::string> entries_in(const std::string& folder);
// The whole file; empty when it cannot be read.
std::string read_bytes(const std::string& path);
// Replaces the file with exactly these bytes.
void write_bytes(const std::string& path, const std::string& bytes);

}  // namespace vn::test_support
