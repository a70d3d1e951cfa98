// The 15 built-in skins, each a skin in our skin engine's format, in the program's constant data.
#pragma once

#include <cstddef>

namespace vn {

inline constexpr int kBuiltinSkinCount = 15;

struct SkinBlock {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
};

// Built-in skin number (1 to kBuiltinSkinCount); an empty block for any other number.
SkinBlock builtin_skin(int number);

}  // namespace vn
