// Archives unpacked into a folder where links to the outside are planted beforehand: to a folder
// outside (relative and absolute), to the parent, to a file outside, to a missing file outside,
// to itself, and one below a real sub-folder. Afterwards nothing may exist outside the target
// folder that was not there, nothing outside may have changed, and no link may have been made.
//
// An input that starts with "PK" is the archive itself. Any other input makes one: entries
// parted by 0xFF, each a flags byte, a name length byte, the name, then the data. Flags: the low
// two bits a file, a folder, a symbolic link (the data its target) or an executable file; 4 the
// UTF-8 name mark; 8 made on DOS rather than Unix; 16 a wrong CRC; 32 a "/" after the name.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/zip/unzip_archive.h"
#include "support/fuzz_input.h"

namespace fs = std::filesystem;

namespace {

using vn::fuzz::fail;
using vn::fuzz::read_bytes;

constexpr std::size_t kMaxRawArchive = 16 * 1024;  // its inflated data stays small
constexpr std::size_t kMaxEntries = 16;
constexpr const char* kVictimText = "outside";

void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A stored (uncompressed) archive of the input's entries.
std::string make_archive(const std::uint8_t* data, std::size_t size) {
  std::string local, central;
  std::size_t count = 0;
  for (std::string_view entry : vn::fuzz::fields(data, size, kMaxEntries)) {
    if (entry.size() < 2) continue;
    const auto flags = static_cast<unsigned char>(entry[0]);
    const std::size_t name_length =
        std::min<std::size_t>(static_cast<unsigned char>(entry[1]), entry.size() - 2);
    std::string name(entry.substr(2, name_length));
    const std::string_view body = entry.substr(2 + name_length);
    if (flags & 32) name += '/';
    unsigned mode = 0100644;
    if ((flags & 3) == 1) mode = 040755;
    if ((flags & 3) == 2) mode = 0120777;
    if ((flags & 3) == 3) mode = 0100755;
    const unsigned made_by = (flags & 8) ? 20 : (3u << 8 | 20);
    const unsigned general = (flags & 4) ? 1u << 11 : 0;
    std::uint32_t crc =
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    if (flags & 16) crc ^= 0x5A5A5A5A;
    const std::uint32_t offset = static_cast<std::uint32_t>(local.size());
    auto common = [&](std::string& out) {
      put16(out, 20);  // version needed
      put16(out, general);
      put16(out, 0);     // stored
      put32(out, 0x21);  // 1980-01-01 00:00
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(body.size()));
      put32(out, static_cast<std::uint32_t>(body.size()));
      put16(out, static_cast<unsigned>(name.size()));
      put16(out, 0);  // extra field
    };
    put32(local, 0x04034b50);
    common(local);
    local += name;
    local += body;
    put32(central, 0x02014b50);
    put16(central, made_by);
    common(central);
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, (flags & 8) ? ((flags & 3) == 1 ? 0x10 : 0) : mode << 16);
    put32(central, offset);
    central += name;
    ++count;
  }
  std::string archive = local + central;
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<unsigned>(count));
  put16(archive, static_cast<unsigned>(count));
  put32(archive, static_cast<std::uint32_t>(central.size()));
  put32(archive, static_cast<std::uint32_t>(local.size()));
  put16(archive, 0);
  return archive;
}

void write_bytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("cannot write the test files");
}

const fs::path& root() {
  static const fs::path path = vn::fuzz::temporary_folder("fuzz_unzip");
  return path;
}

// The links planted in the target folder, by their path below it, with what they point to.
std::map<std::string, std::string> plant(const fs::path& target, const fs::path& outside) {
  const std::map<std::string, std::string> links = {
      {"out", "../outside"},
      {"abs", outside.string()},
      {"up", ".."},
      {"victim", (outside / "victim").string()},
      {"missing", (outside / "missing").string()},
      {"loop", "loop"},
      {"sub/deeper", "../../outside"},
  };
  fs::create_directories(target / "sub");
  for (const auto& [name, to] : links) fs::create_symlink(to, target / name);
  return links;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool raw = input.starts_with("PK");
  if (raw && size > kMaxRawArchive) return 0;
  const fs::path& base = root();
  const fs::path archive = base / "archive.zip", outside = base / "outside",
                 target = base / "target";
  std::error_code ec;
  fs::remove_all(outside, ec);
  fs::remove_all(target, ec);
  fs::create_directories(outside / "folder");
  write_bytes(outside / "victim", kVictimText);
  const std::map<std::string, std::string> links = plant(target, outside);
  write_bytes(archive, raw ? std::string(input) : make_archive(data, size));

  vn::UnzipReport report;
  vn::unzip_archive(archive.string(), target.string(), &report);

  if (names_in(base) != std::vector<std::string>{"archive.zip", "outside", "target"})
    fail("something was made beside the target folder");
  if (names_in(outside) != std::vector<std::string>{"folder", "victim"} ||
      !fs::is_empty(outside / "folder") || read_bytes(outside / "victim") != kVictimText)
    fail("something outside the target folder changed");
  for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator();
       ++it) {
    if (!it->is_symlink()) continue;
    const std::string below = it->path().lexically_relative(target).string();
    const auto planted = links.find(below);
    if (planted == links.end() || fs::read_symlink(it->path()).string() != planted->second)
      fail("a link was made or changed inside the target folder");
  }
  if (report.written < 0 || report.refused < 0) fail("negative counts");
  return 0;
}
