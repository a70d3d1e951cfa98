// The skin format's reader under libFuzzer. Each input is read as it is and once more with its
// header's length and checksum made to match, so that inputs get past the checksum into the
// payload's fields. A skin that is taken must write back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "embedded/skinengine/she_format.h"

namespace {

void check(const unsigned char* data, std::size_t size) {
  vn::SheSkin skin;
  if (!vn::parse_she(data, size, skin)) return;
  const auto* first = reinterpret_cast<const char*>(data);
  const auto inside = [&](std::string_view text) {
    return text.data() >= first && text.data() + text.size() <= first + size;
  };
  if (!inside(skin.name) || !inside(skin.style_sheet)) __builtin_trap();
  const std::string again = vn::encode_she(skin.name, skin.style_sheet);
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) __builtin_trap();
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(data, size);
  if (size < vn::kSheHeaderSize) return 0;
  std::string sealed(reinterpret_cast<const char*>(data), size);
  const auto* payload = reinterpret_cast<const unsigned char*>(sealed.data()) + vn::kSheHeaderSize;
  const std::size_t payload_size = size - vn::kSheHeaderSize;
  put_u32(sealed, 8, static_cast<std::uint32_t>(payload_size));
  put_u32(sealed, 12, vn::she_crc32(payload, payload_size));
  check(reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size());
  return 0;
}
