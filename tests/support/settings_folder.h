// A unique temporary folder holding one settings file, written in GBK as the program keeps it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text/text.h"

namespace vn {

class SettingsFolder {
 public:
  SettingsFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vn_appearance_XXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
    EXPECT_FALSE(folder_.empty());
  }
  ~SettingsFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SettingsFolder(const SettingsFolder&) = delete;
  SettingsFolder& operator=(const SettingsFolder&) = delete;

  std::string path() const { return folder_ + "/kqbpz.ini"; }
  void put(const std::string& utf8) const {
    std::ofstream(path(), std::ios::binary) << utf8_to_gbk(utf8);
  }
  // The file as UTF-8; empty when there is none.
  std::string contents() const {
    std::ifstream in(path(), std::ios::binary);
    return gbk_to_utf8(std::string(std::istreambuf_iterator<char>(in), {}));
  }

 private:
  std::string folder_;
};

}  // namespace vn
