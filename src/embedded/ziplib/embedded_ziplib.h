// The bytes of the zip library built from ziplib.c, compiled into the program (vn_embedded_ziplib).
#pragma once

#include <cstddef>

namespace vn {

const unsigned char* embedded_ziplib_bytes();
std::size_t embedded_ziplib_size();

}  // namespace vn
