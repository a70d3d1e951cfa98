// The grid file: the whole grid (grid-wide settings, fixed counts, sizes, merges, every cell's
// text and format) in our own versioned, checksummed little-endian format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gridctl/grid_model.h"

namespace vn {

// Largest grid file accepted.
constexpr std::size_t kGridFileMaxBytes = 512u << 20;

// The file's bytes for the grid.
std::string grid_file_bytes(const GridModel& grid);
// Writes atomically (a temporary file beside it, then renamed over it).
bool save_grid_file(const GridModel& grid, const std::string& path);
// A damaged, truncated, foreign or absurd file is refused and leaves the grid exactly as it was.
bool load_grid_file(GridModel& grid, const std::string& path);
bool load_grid_bytes(GridModel& grid, const std::uint8_t* data, std::size_t size);

}  // namespace vn
