/*
 * Packs a name and a style sheet into one checksummed byte string and takes such a string apart
 * again. Both directions share the little-endian helpers, the text check and the checksum, so a
 * skin that encode_she returns is one that parse_she accepts. Parsing copies no text: after the
 * header and checksum it walks the payload with a length check before each read, then hands out
 * views into the caller's bytes, which must outlive them.
 */
#include "embedded/skinengine/she_format.h"

#include <cstring>
#include <limits>

namespace vn {
namespace {

// Built byte by byte, so neither the alignment of at nor the machine's byte order matters: the
// bytes 34 12 read as 0x1234.
std::uint32_t read_u16(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}

std::uint32_t read_u32(const unsigned char* at) { return read_u16(at) | read_u16(at + 2) << 16; }

void append_u16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void append_u32(std::string& out, std::uint32_t value) {
  append_u16(out, value & 0xFFFF);
  append_u16(out, value >> 16);
}

// Well-formed UTF-8 without zero bytes: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_clean_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p++;
    if (lead == 0) return false;
    if (lead < 0x80) continue;
    int extra = 0;
    // least is the smallest code that needs this many bytes, so an overlong form shows as code <
    // least: C0 80 decodes to 0, below 0x80.
    std::uint32_t code = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (end - p < extra) return false;
    for (int i = 0; i < extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = code << 6 | (p[i] & 0x3F);
    }
    p += extra;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

}  // namespace

std::uint32_t she_crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The mask is all ones when the low bit is set and zero otherwise, which applies the
    // polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool parse_she(const unsigned char* data, std::size_t size, SheSkin& out) {
  if (!data || size < kSheHeaderSize) return false;
  if (std::memcmp(data, kSheMagic, sizeof kSheMagic) != 0) return false;
  if (read_u16(data + 4) != kSheVersion || read_u16(data + 6) != 0) return false;
  const std::uint32_t payload_size = read_u32(data + 8);
  // size is at least kSheHeaderSize here, so the subtraction cannot wrap.
  if (payload_size != size - kSheHeaderSize) return false;
  const unsigned char* payload = data + kSheHeaderSize;
  if (she_crc32(payload, payload_size) != read_u32(data + 12)) return false;

  std::size_t at = 0;
  // at never passes payload_size, so this difference and the later ones cannot wrap; adding to at
  // instead could overflow where size_t has 32 bits.
  if (payload_size - at < 2) return false;
  const std::size_t name_size = read_u16(payload + at);
  at += 2;
  if (payload_size - at < name_size) return false;
  const std::string_view name(reinterpret_cast<const char*>(payload + at), name_size);
  at += name_size;
  if (payload_size - at < 4) return false;
  const std::size_t style_size = read_u32(payload + at);
  at += 4;
  if (payload_size - at != style_size || style_size == 0) return false;
  const std::string_view style(reinterpret_cast<const char*>(payload + at), style_size);
  if (!is_clean_utf8(name) || !is_clean_utf8(style)) return false;
  out.name = name;
  out.style_sheet = style;
  return true;
}

std::string encode_she(std::string_view name, std::string_view style_sheet) {
  // The 6 bytes are the two length fields, u16 and u32. The name is checked first, so limit -
  // name.size() cannot wrap.
  const std::size_t limit = std::numeric_limits<std::uint32_t>::max() - kSheHeaderSize - 6;
  if (name.size() > 0xFFFF || style_sheet.empty() || style_sheet.size() > limit - name.size())
    return {};
  if (!is_clean_utf8(name) || !is_clean_utf8(style_sheet)) return {};
  std::string payload;
  append_u16(payload, static_cast<std::uint32_t>(name.size()));
  payload.append(name);
  append_u32(payload, static_cast<std::uint32_t>(style_sheet.size()));
  payload.append(style_sheet);

  std::string skin(kSheMagic, sizeof kSheMagic);
  append_u16(skin, kSheVersion);
  append_u16(skin, 0);
  append_u32(skin, static_cast<std::uint32_t>(payload.size()));
  append_u32(skin,
             she_crc32(reinterpret_cast<const unsigned char*>(payload.data()), payload.size()));
  skin.append(payload);
  return skin;
}

}  // namespace vn
