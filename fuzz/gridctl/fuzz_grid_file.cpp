// Any bytes handed to the grid-file loader: it must refuse or load without crashing, and a
// refused input must leave the grid as it was. A loaded grid must save and load back the same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gridctl/grid_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vn::GridModel grid(2, 2);
  grid.set_cell_text(1, 1, "原来的");
  const std::string before = vn::grid_file_bytes(grid);
  if (!vn::load_grid_bytes(grid, data, size)) {
    if (vn::grid_file_bytes(grid) != before) std::abort();
    return 0;
  }
  // Exercise the loaded grid the way the program would.
  grid.insert_row("x", 1);
  grid.merge_cells(0, 0, 1, 1);
  grid.set_font_style(0, 0, grid.rows(), grid.columns(), 3);
  grid.delete_column(0);
  const std::string saved = vn::grid_file_bytes(grid);
  vn::GridModel again;
  if (!vn::load_grid_bytes(again, reinterpret_cast<const std::uint8_t*>(saved.data()),
                           saved.size()) ||
      vn::grid_file_bytes(again) != saved)
    std::abort();
  return 0;
}
