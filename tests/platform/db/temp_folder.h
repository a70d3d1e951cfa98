// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

namespace vn::testing {

// Owns its folder, and copying is disabled because two owners would both remove it.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X characters in place, so the string must be writable. If it fails,
    // path_ stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "vn-db-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Only builds the path; nothing is created.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CliResult {
  int exit_code = -1;
  std::string output;
};

// Runs the sqlcipher command-line tool on a file with a script on its standard input.
inline CliResult run_sqlcipher_cli(const std::string& database, const std::string& script,
                                   const std::string& script_path) {
  {
    // The inner block closes the stream, so the whole script is on disk before the command reads
    // it.
    std::ofstream out(script_path, std::ios::binary);
    out << script;
  }
  CliResult result;
  const std::string command = "sqlcipher -bail '" + database + "' < '" + script_path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  // -1 also stands for a tool ended by a signal.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vn::testing
