/*
 * Gives the generated bytes of a built-in skin by number. One list macro produces both the
 * accessor declarations and the switch cases, so adding a skin means extending that list and
 * kBuiltinSkinCount together.
 */
#include "skins/builtin_skins.h"

// The bytes of each skin are generated from builtin/skin_NN.txt at build time (skins.cmake).
#define VN_FOR_EACH_BUILTIN_SKIN(X) \
  X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15)

namespace vn {

#define VN_DECLARE_SKIN(n)                         \
  const unsigned char* builtin_skin_##n##_bytes(); \
  std::size_t builtin_skin_##n##_size();
VN_FOR_EACH_BUILTIN_SKIN(VN_DECLARE_SKIN)
#undef VN_DECLARE_SKIN

SkinBlock builtin_skin(int number) {
#define VN_SKIN_CASE(n) \
  case n:               \
    return {builtin_skin_##n##_bytes(), builtin_skin_##n##_size()};
  switch (number) {
    VN_FOR_EACH_BUILTIN_SKIN(VN_SKIN_CASE)
    default:
      // A null pointer with size 0.
      return {};
  }
#undef VN_SKIN_CASE
}

static_assert(kBuiltinSkinCount == 15, "VN_FOR_EACH_BUILTIN_SKIN lists every skin");

}  // namespace vn
