# cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DNAME=<name> -P embed_bytes.cmake
# Writes a C++ source holding the file's bytes behind vn::<NAME>_bytes() and vn::<NAME>_size().
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.part" "// Generated from ${INPUT}; do not edit.
#include <cstddef>

namespace vn {
namespace {
alignas(64) const unsigned char module_bytes[] = {
${bytes}};
}  // namespace

const unsigned char* ${NAME}_bytes() { return module_bytes; }
std::size_t ${NAME}_size() { return ${size}; }

}  // namespace vn
")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
