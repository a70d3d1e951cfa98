#include "platform/xlsx/xlsx_xml.h"

#include <cstdio>

namespace vn {

namespace {

constexpr std::string_view kExtension = ".xlsx";
constexpr std::string_view kReplacementChar = "\xEF\xBF\xBD";

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The narrower bounds on the second byte reject overlong forms, such as E0 80 80, and below,
    // with lead F4, values above U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the continuation bytes are read, since a sequence cut off by the end of the
  // text would be read past it.
  if (i + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  // U+FFFE and U+FFFF are not XML characters either.
  if (length == 3 && lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
  return length;
}

void append_escape(std::string& out, unsigned code) {
  // Seven characters and the terminator fill the buffer exactly, which holds for codes of up to
  // four hex digits.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "_x%04X_", code);
  out += buffer;
}

}  // namespace

// Letters count from 1 with no zero digit, hence the column - 1. Column 28 gives B, then 27 / 26 =
// 1 gives A in front: "AB". Column 26 stops after Z. Zero or less gives an empty name.
std::string xlsx_column_name(int column) {
  std::string name;
  for (; column > 0; column = (column - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (column - 1) % 26));
  return name;
}

bool xlsx_is_number_text(std::string_view text) {
  // A negative amount (a wage after deductions) must add up in the sheet like any other.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  int digits = 0;
  int points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  return digits > 0 && points <= 1;
}

void append_xml_text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        out += "&#13;";  // a raw one would be read back as a line feed
        break;
      case '\t':
      case '\n':
        out += c;
        break;
      case '_':
        // A text that already looks like an escape would be decoded on reading, so its underscore
        // is escaped: _x0041_ is written as _x005F_x0041_.
        if (i + 6 < text.size() && text[i + 1] == 'x' && is_hex(text[i + 2]) &&
            is_hex(text[i + 3]) && is_hex(text[i + 4]) && is_hex(text[i + 5]) && text[i + 6] == '_')
          append_escape(out, '_');
        else
          out += c;
        break;
      default:
        if (code < 0x20) {
          append_escape(out, code);
        } else {
          const std::size_t length = utf8_length(text, i);
          if (length == 0) {
            out += kReplacementChar;
            // Skips just the one bad byte, so a valid character right after it is still kept.
            ++i;
            continue;
          }
          out.append(text.substr(i, length));
          i += length;
          continue;
        }
    }
    ++i;
  }
}

std::string xlsx_file_name(const std::string& path) {
  const bool has_extension =
      path.size() >= kExtension.size() &&
      std::string_view(path).substr(path.size() - kExtension.size()) == kExtension;
  return has_extension ? path : path + std::string(kExtension);
}

std::string xlsx_replacement_name(const std::string& file_name, std::uint64_t tick) {
  // Cuts the extension off by length without checking it, so file_name must end in ".xlsx".
  const std::string stem = file_name.substr(0, file_name.size() - kExtension.size());
  return stem + "_OOXML_" + std::to_string(tick) + std::string(kExtension);
}

}  // namespace vn
