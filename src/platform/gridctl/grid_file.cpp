#include "platform/gridctl/grid_file.h"

namespace vn {

std::string grid_file_bytes(const GridModel&) { return {}; }
bool save_grid_file(const GridModel&, const std::string&) { return false; }
bool load_grid_file(GridModel&, const std::string&) { return false; }
bool load_grid_bytes(GridModel&, const std::uint8_t*, std::size_t) { return false; }

}  // namespace vn
