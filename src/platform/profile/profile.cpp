#include "platform/profile/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/files/temporary_files.h"
#include "platform/text/text.h"

namespace vn {
namespace {

bool is_blank(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

std::string_view skip_leading_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

// Blanks inside a line: neither a GBK lead byte nor a trail byte can be one of them.
std::string_view trim(std::string_view text) {
  text = skip_leading_blanks(text);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Cuts GBK (GB18030) bytes to at most limit bytes without splitting a character.
std::string_view cut_gbk(std::string_view gbk, std::size_t limit) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    std::size_t length = 1;
    if (lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size()) {
      const auto next = static_cast<unsigned char>(gbk[i + 1]);
      length = next >= 0x30 && next <= 0x39 ? 4 : 2;
    }
    if (i + length > limit) break;
    i += length;
  }
  return gbk.substr(0, std::min(i, gbk.size()));
}

// One line of the file as it stands on disk, and what it means.
struct Line {
  std::string_view raw;      // GBK bytes including the line end
  std::string_view content;  // without the line end
  enum class Kind { kOther, kSection, kKey } kind = Kind::kOther;
  std::string name;          // section or key name, UTF-8, trimmed
  std::size_t value_at = 0;  // for a key: offset in content just after "="
};

Line parse_line(std::string_view raw) {
  Line line;
  line.raw = raw;
  // A line ends in "\n" or "\r\n"; a lone "\r" is part of the line's text, so it is never
  // taken for the file's line end.
  std::string_view content = raw;
  if (!content.empty() && content.back() == '\n') {
    content.remove_suffix(1);
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
  }
  line.content = content;
  const std::string_view trimmed = trim(content);
  if (!trimmed.empty() && trimmed.front() == '[') {
    // "]" can be a GBK trail byte, so the bracket is looked for in the decoded text.
    const std::string text = gbk_to_utf8(trimmed);
    const std::size_t close = text.rfind(']');
    if (close != std::string::npos) {
      line.kind = Line::Kind::kSection;
      line.name = std::string(trim(std::string_view(text).substr(1, close - 1)));
      return line;
    }
  }
  // "=" is never part of a double-byte character, so the raw bytes can be split at it.
  const std::size_t equals = content.find('=');
  if (equals != std::string_view::npos) {
    line.kind = Line::Kind::kKey;
    line.name = gbk_to_utf8(trim(content.substr(0, equals)));
    line.value_at = equals + 1;
  }
  return line;
}

std::vector<Line> parse_lines(std::string_view data) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    end = end == std::string_view::npos ? data.size() : end + 1;
    lines.push_back(parse_line(data.substr(start, end - start)));
    start = end;
  }
  return lines;
}

// Where a key sits: the index of its section line and of its own line, each absent when missing.
struct Place {
  std::optional<std::size_t> section;
  std::optional<std::size_t> key;
};

Place find_key(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Place place;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.kind == Line::Kind::kSection) {
      if (place.section) break;  // only the first matching section counts
      if (equal_ignoring_ascii_case(line.name, section)) place.section = i;
    } else if (place.section && line.kind == Line::Kind::kKey &&
               equal_ignoring_ascii_case(line.name, key)) {
      place.key = i;
      break;
    }
  }
  return place;
}

std::string_view key_value(const Line& line) {
  std::string_view value = trim(line.content.substr(line.value_at));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::string> read_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      close(fd);
      return std::nullopt;
    }
    if (count == 0) break;
    data.append(buffer, static_cast<std::size_t>(count));
  }
  close(fd);
  return data;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t count = write(fd, data.data(), data.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// Writes the data to a new file beside the target and renames it over the target, so readers and
// a crash see either the old file or the new one. An existing file keeps its permission bits.
bool replace_file(const std::string& path, std::string_view data, std::optional<mode_t> mode) {
  std::string temporary;
  const int fd = create_temporary_beside(path, temporary, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, data);
  if (ok && mode) ok = fchmod(fd, *mode) == 0;
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  if (ok) sync_folder_of(path);
  return ok;
}

bool has_line_break(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// The file holds GBK: a text the codec turns into something else (a "?" for a code point it
// has no bytes for) would be written under another name or with another value.
bool survives_the_file(std::string_view text) { return gbk_to_utf8(utf8_to_gbk(text)) == text; }

// Writes of this process go one at a time, so two threads never lose each other's key.
std::mutex write_mutex;

}  // namespace

std::string ini_read(std::string_view file, std::string_view section, std::string_view key,
                     std::string_view default_value) {
  file = skip_leading_blanks(file);
  section = trim(section);
  key = trim(key);
  if (file.empty() || section.empty() || key.empty()) return {};
  const std::optional<std::string> data = read_file(std::string(file));
  if (!data) return std::string(default_value);
  const std::vector<Line> lines = parse_lines(*data);
  const Place place = find_key(lines, section, key);
  if (!place.key) return std::string(default_value);
  return gbk_to_utf8(cut_gbk(key_value(lines[*place.key]), kIniValueLimit));
}

bool ini_write(std::string_view file, std::string_view section, std::string_view key,
               std::string_view value) {
  file = skip_leading_blanks(file);
  section = trim(section);
  key = trim(key);
  if (file.empty() || section.empty() || key.empty()) return false;
  if (has_line_break(section) || has_line_break(key) || has_line_break(value) ||
      key.find('=') != std::string_view::npos || key.front() == '[' ||
      section.find(']') != std::string_view::npos) {
    return false;
  }
  if (!survives_the_file(section) || !survives_the_file(key) || !survives_the_file(value))
    return false;

  std::lock_guard lock(write_mutex);
  std::string path(file);
  // A link to the settings file stays a link: the file it points to is replaced.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char* target = realpath(path.c_str(), nullptr);
    if (target == nullptr) return false;
    path = target;
    std::free(target);
  }
  std::optional<mode_t> mode;
  std::string data;
  if (stat(path.c_str(), &info) == 0) {
    // A file without any write permission is read-only even for a user who could override it.
    if (!S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
      return false;
    }
    std::optional<std::string> existing = read_file(path);
    if (!existing) return false;
    data = std::move(*existing);
    mode = info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }

  const std::vector<Line> lines = parse_lines(data);
  std::string line_end = "\r\n";
  for (const Line& line : lines) {
    if (line.raw.size() != line.content.size()) {
      line_end = std::string(line.raw.substr(line.content.size()));
      break;
    }
  }
  const std::string gbk_value = utf8_to_gbk(value);
  const Place place = find_key(lines, section, key);

  std::string result;
  result.reserve(data.size() + gbk_value.size() + key.size() + section.size() + 8);
  // Lines [0, insert_at) are copied, then the new text, then the rest.
  std::size_t insert_at = lines.size();
  std::string inserted;
  std::size_t skip = 0;  // lines the new text replaces
  if (place.key) {
    const Line& line = lines[*place.key];
    insert_at = *place.key;
    skip = 1;
    // The blanks after "=" stay, so "pifu = 3" becomes "pifu = 4", unless the value brings its
    // own: kept, they would pile up with each write of it.
    std::size_t value_start = line.value_at;
    const bool own_blanks = !gbk_value.empty() && is_blank(gbk_value.front());
    while (!own_blanks && value_start < line.content.size() && is_blank(line.content[value_start]))
      ++value_start;
    inserted = std::string(line.content.substr(0, value_start)) + gbk_value +
               std::string(line.raw.substr(line.content.size()));
  } else if (place.section) {
    // After the section's last line that is not blank.
    std::size_t last = *place.section;
    for (std::size_t i = last + 1; i < lines.size() && lines[i].kind != Line::Kind::kSection; ++i) {
      if (!trim(lines[i].content).empty()) last = i;
    }
    insert_at = last + 1;
    inserted = utf8_to_gbk(key) + "=" + gbk_value + line_end;
  } else {
    inserted =
        "[" + utf8_to_gbk(section) + "]" + line_end + utf8_to_gbk(key) + "=" + gbk_value + line_end;
  }
  for (std::size_t i = 0; i < insert_at; ++i) result += lines[i].raw;
  // A last line without its line end gets one before anything follows it.
  if (insert_at > 0 && lines[insert_at - 1].raw.size() == lines[insert_at - 1].content.size() &&
      skip == 0) {
    result += line_end;
  }
  result += inserted;
  for (std::size_t i = insert_at + skip; i < lines.size(); ++i) result += lines[i].raw;
  return replace_file(path, result, mode);
}

}  // namespace vn
