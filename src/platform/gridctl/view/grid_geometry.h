// Pixel positions of a grid's rows and columns, kept as prefix sums so that finding the row under
// a point is a binary search even with per-row heights.
#pragma once

#include <cstdint>
#include <vector>

namespace vn {

class GridModel;

class GridGeometry {
 public:
  void rebuild(const GridModel& model);

  int rows() const { return static_cast<int>(row_tops_.size()) - 1; }
  int columns() const { return static_cast<int>(column_lefts_.size()) - 1; }
  // Top of the row from the grid's top edge; row may be rows() for the total height.
  std::int64_t row_top(int row) const;
  std::int64_t column_left(int column) const;
  std::int64_t height() const { return row_tops_.back(); }
  std::int64_t width() const { return column_lefts_.back(); }
  // The row holding y, -1 above or below the grid; rows of height 0 are never found.
  int row_at(std::int64_t y) const { return find(row_tops_, y); }
  int column_at(std::int64_t x) const { return find(column_lefts_, x); }
  // The first row whose top is at or below y (rows() when none): the first row that fits when
  // the rows up to some end must fit below y.
  int first_row_from(std::int64_t y) const { return first_from(row_tops_, y); }
  int first_column_from(std::int64_t x) const { return first_from(column_lefts_, x); }

 private:
  static int find(const std::vector<std::int64_t>& edges, std::int64_t at);
  static int first_from(const std::vector<std::int64_t>& edges, std::int64_t at);

  std::vector<std::int64_t> row_tops_{0};
  std::vector<std::int64_t> column_lefts_{0};
};

}  // namespace vn
