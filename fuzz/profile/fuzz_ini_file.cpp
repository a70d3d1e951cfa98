// A fuzzer-made settings file, section, key and value, then one more section and key, each
// field parted by 0xFF. Writing the key must succeed unless the header's rules refuse it (then
// the file stays as it was); a written value reads back as the format reads any value, a repeat
// leaves the file as it is, and every other key of the file reads as before.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile/profile.h"
#include "platform/text/text.h"
#include "support/fuzz_input.h"

namespace {

using vn::fuzz::fail;
using vn::fuzz::read_bytes;

// ini_read never gives a text with a line feed, so this default tells a missing key apart.
constexpr const char* kMissing = "\n";

bool is_blank(char c) {
  return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool same_name(std::string_view a, std::string_view b) {
  const auto folded = [](std::string_view name) {
    std::string out(trim(name));
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    return out;
  };
  return folded(a) == folded(b);
}

// What a value reads back as: GBK on disk, surrounding blanks and one pair of matching quotes
// dropped.
std::string as_read_back(std::string_view value) {
  const std::string gbk = vn::utf8_to_gbk(value);
  std::string_view stored = trim(gbk);
  if (stored.size() >= 2 && (stored.front() == '"' || stored.front() == '\'') &&
      stored.back() == stored.front())
    stored = stored.substr(1, stored.size() - 2);
  return vn::gbk_to_utf8(stored);
}

// The header's reasons to refuse a write.
bool refused_by_rule(std::string_view section, std::string_view key, std::string_view value) {
  section = trim(section);
  key = trim(key);
  const auto breaks = [](std::string_view t) { return t.find_first_of("\r\n") != t.npos; };
  return section.empty() || key.empty() || breaks(section) || breaks(key) || breaks(value) ||
         key.find('=') != key.npos || key.front() == '[' || section.find(']') != section.npos;
}

// Section and key names that the file seems to hold, found roughly: the oracle only compares
// what they read before and after, so a wrong guess costs nothing.
std::vector<std::pair<std::string, std::string>> names_in(std::string_view file) {
  std::vector<std::pair<std::string, std::string>> names;
  std::string section;
  while (!file.empty() && names.size() < 64) {
    std::size_t end = file.find('\n');
    if (end == file.npos) end = file.size();
    const std::string_view line = trim(file.substr(0, end));
    file.remove_prefix(end == file.size() ? end : end + 1);
    const std::size_t close = line.rfind(']');
    if (!line.empty() && line.front() == '[' && close != line.npos) {
      section = vn::gbk_to_utf8(line.substr(1, close - 1));
    } else if (const std::size_t equals = line.find('='); equals != line.npos) {
      names.emplace_back(section, vn::gbk_to_utf8(line.substr(0, equals)));
    }
  }
  return names;
}

const std::string& settings_path() {
  static const std::string path = vn::fuzz::temporary_folder("fuzz_ini") + "/kqbpz.ini";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto f = vn::fuzz::fields(data, size, 6);
  const std::string_view file = f[0], section = f[1], key = f[2], value = f[3];
  // Names and values cross the interface as UTF-8, and one that is not cut on reading (a GBK
  // text is never longer than its UTF-8) reads back whole.
  for (std::size_t i = 1; i < f.size(); ++i)
    if (!vn::fuzz::is_utf8(f[i])) return 0;
  if (value.size() > vn::kIniValueLimit) return 0;

  const std::string& path = settings_path();
  if (std::ofstream out(path, std::ios::binary | std::ios::trunc); out) {
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  } else {
    std::abort();
  }
  std::vector<std::pair<std::string, std::string>> others = names_in(file);
  others.emplace_back(f[4], f[5]);
  std::vector<std::string> before;
  for (const auto& [s, k] : others) before.push_back(vn::ini_read(path, s, k, kMissing));

  const bool written = vn::ini_write(path, section, key, value);
  const std::string after = read_bytes(path);
  if (refused_by_rule(section, key, value)) {
    if (written) fail("a write the rules refuse reported success");
    if (after != file) fail("a refused write changed the file");
    return 0;
  }
  if (!written) fail("a write to a writable file failed");
  if (vn::ini_read(path, section, key, kMissing) != as_read_back(value))
    fail("the value written does not read back");
  if (!vn::ini_write(path, section, key, value) || read_bytes(path) != after)
    fail("writing the same value again changed the file");
  for (std::size_t i = 0; i < others.size(); ++i) {
    const auto& [s, k] = others[i];
    if (same_name(s, section) && same_name(k, key)) continue;
    if (vn::ini_read(path, s, k, kMissing) != before[i]) fail("another key changed its value");
  }
  return 0;
}
