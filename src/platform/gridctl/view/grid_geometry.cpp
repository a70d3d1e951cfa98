/*
 * Turns a model's row heights and column widths into two lists of running edges. The lookups read
 * only those lists, so rebuild must run again after the model changes a size. Both lists start at
 * 0 and never fall, which the binary searches rely on.
 */
#include "platform/gridctl/view/grid_geometry.h"

#include <algorithm>

#include "platform/gridctl/grid_model.h"

namespace vn {

void GridGeometry::rebuild(const GridModel& model) {
  const int rows = model.rows();
  const int columns = model.columns();
  // One edge more than items: heights 20, 0, 30 give 0, 20, 20, 50.
  row_tops_.resize(static_cast<std::size_t>(rows) + 1);
  column_lefts_.resize(static_cast<std::size_t>(columns) + 1);
  row_tops_[0] = 0;
  for (int r = 0; r < rows; ++r) row_tops_[r + 1] = row_tops_[r] + std::max(0, model.row_height(r));
  column_lefts_[0] = 0;
  for (int c = 0; c < columns; ++c)
    column_lefts_[c + 1] = column_lefts_[c] + std::max(0, model.column_width(c));
}

std::int64_t GridGeometry::row_top(int row) const {
  return row_tops_[std::clamp<std::size_t>(row < 0 ? 0 : row, 0, row_tops_.size() - 1)];
}

std::int64_t GridGeometry::column_left(int column) const {
  return column_lefts_[std::clamp<std::size_t>(column < 0 ? 0 : column, 0,
                                               column_lefts_.size() - 1)];
}

int GridGeometry::find(const std::vector<std::int64_t>& edges, std::int64_t at) {
  if (at < 0 || at >= edges.back()) return -1;
  // The last edge at or before `at` starts the item that holds it.
  const auto it = std::upper_bound(edges.begin(), edges.end(), at);
  // upper_bound passes equal edges: with 0, 20, 20, 50, position 20 gives row 2, not the empty row
  // 1.
  return static_cast<int>(it - edges.begin()) - 1;
}

int GridGeometry::first_from(const std::vector<std::int64_t>& edges, std::int64_t at) {
  const auto it = std::lower_bound(edges.begin(), edges.end(), at);
  return std::min(static_cast<int>(it - edges.begin()), static_cast<int>(edges.size()) - 1);
}

}  // namespace vn
