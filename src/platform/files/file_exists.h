// Whether a file is there, asked without an exception.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace vn {

// True when a regular file is at the path.
inline bool file_exists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace vn
