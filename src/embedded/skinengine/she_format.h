// The skin format of our skin engine. Qt-free; the engine, the build-time packer, the tests and the
// fuzz target share it.
//
// A skin is a 16-byte header followed by its payload, all integers little-endian:
//   offset 0   4 bytes  magic ".SHE"
//   offset 4   u16      format version, kSheVersion
//   offset 6   u16      flags, 0 (any other value is refused, so a later meaning cannot be misread)
//   offset 8   u32      payload length in bytes; header + payload is exactly the skin's length
//   offset 12  u32      CRC-32 (the zlib polynomial) of the payload
//   payload:   u16 name length, the name (UTF-8), u32 style length, the style sheet text (UTF-8),
//              nothing after it.
// Neither text may hold a zero byte or broken UTF-8, and the style text may not be empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vn {

inline constexpr char kSheMagic[4] = {'.', 'S', 'H', 'E'};
inline constexpr std::uint16_t kSheVersion = 1;
inline constexpr std::size_t kSheHeaderSize = 16;

struct SheSkin {
  std::string_view name;         // points into the parsed bytes
  std::string_view style_sheet;  // likewise
};

// True when the size bytes at data are a whole, undamaged skin; then out views its texts.
// out is left alone on refusal.
bool parse_she(const unsigned char* data, std::size_t size, SheSkin& out);

// The skin holding name and style_sheet, or an empty text when they cannot be stored (a text that
// is too long, holds a zero byte or broken UTF-8, or an empty style sheet).
std::string encode_she(std::string_view name, std::string_view style_sheet);

// CRC-32 as zlib computes it.
std::uint32_t she_crc32(const unsigned char* data, std::size_t size);

}  // namespace vn
