// The bytes of the skin engine built from skin_engine.cpp, compiled into the program
// (vn_embedded_skinengine).
#pragma once

#include <cstddef>

namespace vn {

const unsigned char* embedded_skinengine_bytes();
std::size_t embedded_skinengine_size();

}  // namespace vn
