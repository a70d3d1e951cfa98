// A unique temporary folder holding one settings file, written in GBK as the program keeps it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"
#include "support/temp_folder.h"

namespace vn {

class SettingsFolder {
 public:
  SettingsFolder() { EXPECT_FALSE(folder_.path().empty()); }

  std::string path() const { return folder_.file("kqbpz.ini"); }
  void put(const std::string& utf8) const { test_support::write_bytes(path(), utf8_to_gbk(utf8)); }
  // The file as UTF-8; empty when there is none.
  std::string contents() const { return gbk_to_utf8(test_support::read_bytes(path())); }

 private:
  test_support::TempFolder folder_;
};

}  // namespace vn
