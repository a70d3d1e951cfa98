#include "settings/main_settings.h"

#include "platform/profile/profile.h"
#include "settings/settings_file.h"

namespace vn {

std::string read_current_database(const std::string& settings_path, std::string_view default_path) {
  return ini_read(settings_path, kSectionPeizhi, kKeyCurrentDatabase, default_path);
}

bool write_current_database(const std::string& settings_path, std::string_view path) {
  return ini_write(settings_path, kSectionPeizhi, kKeyCurrentDatabase, path);
}

std::string read_current_sheet(const std::string& settings_path) {
  return ini_read(settings_path, kSectionPeizhi, kKeyCurrentSheet);
}

bool write_current_sheet(const std::string& settings_path, std::string_view table) {
  return ini_write(settings_path, kSectionPeizhi, kKeyCurrentSheet, table);
}

std::string read_skin_number(const std::string& settings_path) {
  return ini_read(settings_path, kSectionPeizhi, kKeySkin, kDefaultSkinNumber);
}

bool write_skin_number(const std::string& settings_path, int number) {
  return ini_write(settings_path, kSectionPeizhi, kKeySkin, std::to_string(number));
}

}  // namespace vn
