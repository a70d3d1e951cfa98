/*
 * Copies the rows of a SQLite result into fixed-size blocks, so that a cell can still be read
 * after the statement has moved on. Cells lie row after row in one chain of blocks and shorter
 * texts in another, while long texts are allocated apart. For each row, add_row() reserves the
 * cells and store() then fills them, with a number or through set_text(). The blocks go back to
 * the BlockPool when the store dies, so the pool must outlive it.
 */
#include "platform/db/record_store.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vn {
namespace {

// Fractions are dropped towards zero, so -3.7 gives -3. The negated comparison also catches NaN,
// which comes out as the lowest int32.
std::int32_t clamp_to_int32(double v) {
  v = std::trunc(v);
  if (!(v >= std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

}  // namespace

std::unique_ptr<BlockPool::Block> BlockPool::take() {
  // A block arrives uninitialised or with old contents, so a cell must be written before it is
  // read.
  if (spare_.empty()) return std::make_unique_for_overwrite<Block>();
  std::unique_ptr<Block> block = std::move(spare_.back());
  spare_.pop_back();
  return block;
}

void BlockPool::give(std::unique_ptr<Block> block) {
  if (spare_.size() < kMaxSpare) spare_.push_back(std::move(block));
}

RecordStore::RecordStore(std::size_t columns, BlockPool& pool)
    : pool_(pool),
      columns_(columns),
      rows_per_block_(std::max<std::size_t>(1, BlockPool::kBlockBytes / (sizeof(Cell) * columns))) {
}

RecordStore::~RecordStore() {
  for (auto& block : cell_blocks_) pool_.give(std::move(block));
  for (auto& block : text_blocks_) pool_.give(std::move(block));
}

// Blocks are held by pointer, so earlier cells stay put as rows are added. With 10 columns a block
// takes 49152 / 160 = 307 rows, and row 307, counted from 0, opens the next one.
RecordStore::Cell* RecordStore::add_row() {
  const std::size_t in_block = rows_ % rows_per_block_;
  if (in_block == 0) cell_blocks_.push_back(pool_.take());
  ++rows_;
  return reinterpret_cast<Cell*>(cell_blocks_.back()->bytes) + in_block * columns_;
}

void RecordStore::store(Cell& cell, sqlite3_stmt* stmt, int column, FieldKind kind) {
  sqlite3_value* value = sqlite3_column_value(stmt, column);
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL) {
    cell.kind = FieldKind::empty;
    return;
  }
  if (type == SQLITE_TEXT || type == SQLITE_BLOB || kind == FieldKind::text) {
    // A text column, or a text that another program put into a number column.
    const void* bytes = type == SQLITE_BLOB ? sqlite3_value_blob(value)
                                            : static_cast<const void*>(sqlite3_value_text(value));
    // The size is asked for after the text, because turning a number into text changes the value's
    // byte count.
    set_text(cell, bytes, sqlite3_value_bytes(value));
    return;
  }
  if (type == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_value_int64(value);
    const bool fits = v >= std::numeric_limits<std::int32_t>::min() &&
                      v <= std::numeric_limits<std::int32_t>::max();
    // An expression's integer is a 32-bit value when it fits.
    if (kind == FieldKind::empty) kind = fits ? FieldKind::int32 : FieldKind::float64;
    cell.kind = kind;
    if (kind == FieldKind::int32)
      cell.number = fits ? static_cast<double>(v) : clamp_to_int32(static_cast<double>(v));
    else if (kind == FieldKind::float32)
      cell.number = static_cast<float>(v);
    else
      cell.number = static_cast<double>(v);
    return;
  }
  const double v = sqlite3_value_double(value);
  cell.kind = kind == FieldKind::empty ? FieldKind::float64 : kind;
  if (cell.kind == FieldKind::int32)
    cell.number = clamp_to_int32(v);
  else if (cell.kind == FieldKind::float32)
    cell.number = static_cast<float>(v);
  else
    cell.number = v;
}

void RecordStore::set_text(Cell& cell, const void* bytes, int size) {
  cell.kind = FieldKind::text;
  cell.length = static_cast<std::uint32_t>(std::max(size, 0));
  cell.text = "";
  if (size <= 0) return;
  const std::size_t n = static_cast<std::size_t>(size);
  char* place;
  if (n > BlockPool::kBlockBytes / 4) {
    // A long text gets room of its own.
    long_texts_.push_back(std::make_unique_for_overwrite<char[]>(n));
    place = long_texts_.back().get();
  } else {
    // A text is not split: with 1000 bytes left, one of 2000 opens a new block and the 1000 stay
    // unused.
    if (text_room_ < n) {
      text_blocks_.push_back(pool_.take());
      text_room_ = BlockPool::kBlockBytes;
    }
    place =
        reinterpret_cast<char*>(text_blocks_.back()->bytes) + (BlockPool::kBlockBytes - text_room_);
    text_room_ -= n;
  }
  std::memcpy(place, bytes, n);
  cell.text = place;
}

}  // namespace vn
