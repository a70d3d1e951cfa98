// Build-time packer of the built-in skins:
//   she_pack <style sheet template> <palette file> <skin file>
// The palette file holds "key = value" lines ("#" starts a comment line); every "@key@" in the
// template is replaced by its value, and the key "name" names the skin. A placeholder without a
// value fails the build, so a typing error cannot ship a broken skin. The skin file is replaced
// only once it is complete.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "embedded/skinengine/she_format.h"

namespace {

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool read_palette(const std::string& text, std::map<std::string, std::string>& values) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    if (equals == std::string::npos) return false;
    values[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
  }
  return true;
}

// The template with every placeholder filled; false names the first one without a value.
bool fill(const std::string& text, const std::map<std::string, std::string>& values,
          std::string& out, std::string& missing) {
  std::size_t at = 0;
  while (true) {
    const auto open = text.find('@', at);
    if (open == std::string::npos) break;
    const auto close = text.find('@', open + 1);
    if (close == std::string::npos) {
      missing = text.substr(open);
      return false;
    }
    const auto key = text.substr(open + 1, close - open - 1);
    const auto value = values.find(key);
    if (value == values.end()) {
      missing = key;
      return false;
    }
    out.append(text, at, open - at).append(value->second);
    at = close + 1;
  }
  out.append(text, at);
  return true;
}

bool write_replacing(const std::string& path, const std::string& bytes) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(part, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: she_pack <style sheet template> <palette file> <skin file>\n");
    return 2;
  }
  std::string style_template, palette_text;
  if (!read_file(argv[1], style_template) || !read_file(argv[2], palette_text)) {
    std::fprintf(stderr, "she_pack: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  std::map<std::string, std::string> values;
  if (!read_palette(palette_text, values) || values["name"].empty()) {
    std::fprintf(stderr, "she_pack: %s needs \"key = value\" lines and a name\n", argv[2]);
    return 1;
  }
  std::string style, missing;
  if (!fill(style_template, values, style, missing)) {
    std::fprintf(stderr, "she_pack: %s gives no value for @%s@\n", argv[2], missing.c_str());
    return 1;
  }
  const std::string skin = vn::encode_she(values["name"], style);
  if (skin.empty()) {
    std::fprintf(stderr, "she_pack: %s does not give a storable skin\n", argv[2]);
    return 1;
  }
  if (!write_replacing(argv[3], skin)) {
    std::fprintf(stderr, "she_pack: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
