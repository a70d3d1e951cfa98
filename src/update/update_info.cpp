/*
 * Turns the bytes of the information page into an offer and passes it to the session. The page is
 * decoded and split into fields, the version is compared with the running one, and the file list
 * is then checked name by name, so a failure at any step returns what was filled in so far with
 * offered still false. The name check is also what decides which names an update may write at
 * installation.
 */
#include "update/update_info.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "platform/text/text.h"
#include "settings/program_config.h"
#include "settings/settings_file.h"
#include "update/update_install.h"
#include "update/update_session.h"

namespace vn {
namespace {

// One dotted decimal part after another; false at the end or on anything else.
bool next_version_part(std::string_view& text, std::uint64_t& part) {
  std::size_t digits = 0;
  part = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    // A tenth digit makes the whole version invalid, so a part is at most 999999999 and the sum
    // cannot overflow.
    if (digits == 9) return false;
    part = part * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return false;
  text.remove_prefix(digits);
  if (!text.empty()) {
    // A dot must be followed by something: "1.2." fails here, while "1..2" fails on the next call,
    // which finds no digit.
    if (text.front() != '.' || text.size() == 1) return false;
    text.remove_prefix(1);
  }
  return true;
}

std::optional<std::vector<std::uint64_t>> version_parts(std::string_view text) {
  std::vector<std::uint64_t> parts;
  while (!text.empty()) {
    std::uint64_t part = 0;
    // Sixteen parts are accepted; a seventeenth makes the text no version at all.
    if (!next_version_part(text, part) || parts.size() == 16) return std::nullopt;
    parts.push_back(part);
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

}  // namespace

std::vector<std::string> split_update_fields(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // With ',' the text "a,,b," gives "a", "" and "b": after the last separator start equals the
  // size and the loop ends.
  while (start < text.size()) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("\xEF\xBF\xBD") != std::string_view::npos) return false;  // U+FFFD
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto u = static_cast<unsigned char>(name[i]);
    // The unsigned cast matters: with a signed char the bytes of non-ASCII UTF-8 letters would be
    // negative and refused as control characters.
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

bool is_newer_version(std::string_view offered, std::string_view own) {
  const auto a = version_parts(offered);
  const auto b = version_parts(own);
  if (!a || !b) return false;
  for (std::size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
    // Padding with 0 makes "1.2" and "1.2.0" equal, so neither is newer than the other.
    const std::uint64_t x = i < a->size() ? (*a)[i] : 0;
    const std::uint64_t y = i < b->size() ? (*b)[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

bool is_update_file_name(std::string_view name) {
  if (!is_plain_file_name(name)) return false;
  const std::string lower = ascii_case_key(name);
  if (lower == ascii_case_key(kSettingsFileName) || lower == ascii_case_key(kProgramConfigFileName))
    return false;
  // Searched anywhere in the name, not just at its end, so "data.mdb-wal" is refused too.
  return lower.find(".mdb") == std::string::npos && lower.find(".bak") == std::string::npos;
}

UpdateInfo parse_update_info(std::string_view page, std::string_view current_version,
                             std::string_view program_name) {
  UpdateInfo info;
  // Decoded first, so that a GBK trail byte is never taken for a separator.
  const std::vector<std::string> fields = split_update_fields(gbk_to_utf8(page), '|');
  if (fields.size() < 2) return info;
  info.readable = true;
  info.newest_version = fields[0];
  if (fields.size() > 4) info.fifth_field = fields[4];
  // An older release is never offered, nor the same one again.
  if (!is_newer_version(fields[0], current_version)) return info;
  const std::vector<std::string> names = split_update_fields(fields[1], ',');
  if (names.empty()) return info;
  // One bad name, even an empty one from ",,", withdraws the whole offer; readable and
  // newest_version stay set.
  for (const std::string& name : names)
    if (!is_update_file_name(name)) return info;
  if (!can_be_last_file(names.back(), program_name)) return info;
  info.offered = true;
  info.file_list = names;
  if (fields.size() > 2) info.notes = fields[2];
  if (fields.size() > 3) info.auto_start = fields[3];
  return info;
}

bool take_update_offer(UpdateSession& session, std::string_view page,
                       std::string_view current_version, const std::string& base_address,
                       const std::string& window_title, std::string& fifth_field) {
  if (page.empty()) return false;
  const std::string program_name =
      std::filesystem::path(session.environment().program_file).filename().string();
  const UpdateInfo info = parse_update_info(page, current_version, program_name);
  if (!info.readable) return false;
  // Passed on even when nothing is offered; without a fifth field the caller's string keeps its
  // value.
  if (info.fifth_field) fifth_field = *info.fifth_field;
  // Called without an offer as well, because the session records the newest version either way.
  return session.take_offer(info, base_address, window_title);
}

}  // namespace vn
