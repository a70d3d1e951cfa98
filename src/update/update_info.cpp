/*
 * Turns the server's page into an offer and copies an accepted one into the update globals.
 * Parsing touches no shared state and grades the page as readable, then as offered;
 * take_update_offer acts on those two flags. The names later become paths in the program folder
 * and parts of addresses, so one bad name rejects the whole list.
 */
#include "update/update_info.h"

#include <mutex>

#include "app/globals.h"
#include "platform/text/text.h"

namespace vn {

std::vector<std::string> split_update_fields(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    // After a final separator start equals the text's size and the loop ends: "a,,b," gives "a",
    // "" and "b".
    start = end + 1;
  }
  return parts;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("\xEF\xBF\xBD") != std::string_view::npos) return false;  // U+FFFD
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto u = static_cast<unsigned char>(name[i]);
    // Bytes of multi-byte UTF-8 characters are 0x80 or above, so as unsigned values they pass this
    // test.
    if (u <= 32 || u == 127) return false;
    // U+0080..U+009F: the decoder gives them for some four-byte GB18030 sequences.
    if (u == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
    if (std::string_view("\"\\/:*?<>|&^%!();=").find(name[i]) != std::string_view::npos)
      return false;
  }
  return true;
}

UpdateInfo parse_update_info(std::string_view page, std::string_view current_version) {
  UpdateInfo info;
  // Decoded first, so that a GBK trail byte is never taken for a separator.
  const std::vector<std::string> fields = split_update_fields(gbk_to_utf8(page), '|');
  // "1.2|" is unreadable too, since the empty part after the last separator is not counted.
  if (fields.size() < 2) return info;
  info.readable = true;
  info.newest_version = fields[0];
  if (fields.size() > 4) info.fifth_field = fields[4];
  if (fields[0] == current_version) return info;
  const std::vector<std::string> names = split_update_fields(fields[1], ',');
  if (names.empty()) return info;
  // An empty name fails as well, so "a.so,,b.so" is refused while "a.so,b.so," is accepted.
  for (const std::string& name : names)
    if (!is_plain_file_name(name)) return info;
  info.offered = true;
  info.file_list = names;
  if (fields.size() > 2) info.notes = fields[2];
  if (fields.size() > 3) info.auto_start = fields[3];
  return info;
}

bool take_update_offer(std::string_view page, std::string_view current_version,
                       const std::string& base_address, const std::string& window_title,
                       std::string& fifth_field) {
  if (page.empty()) return false;
  // Parsed before locking, so the mutex is held only for the assignments.
  const UpdateInfo info = parse_update_info(page, current_version);
  if (!info.readable) return false;
  Globals& g = globals();
  std::lock_guard lock(g.update_mutex);
  // Set for every readable page, even when nothing is offered.
  g.update_newest_version = info.newest_version;
  if (info.fifth_field) fifth_field = *info.fifth_field;
  if (!info.offered) return false;
  g.update_file_list = info.file_list;
  if (info.auto_start) g.update_auto_start = *info.auto_start;
  if (info.notes) g.update_notes = *info.notes;
  g.update_base_address = base_address;
  g.update_window_title = window_title;
  return true;
}

}  // namespace vn
