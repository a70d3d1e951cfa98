// The records of one query, kept compactly so that they can be read in any direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/field_value.h"

struct sqlite3_stmt;

namespace vn {

// Blocks of one size handed back and forth between the record stores of one connection, so
// that reading a large sheet again neither goes to the heap nor maps fresh pages.
class BlockPool {
 public:
  static constexpr std::size_t kBlockBytes = 48 * 1024;
  struct Block {
    alignas(16) std::byte bytes[kBlockBytes];
  };

  std::unique_ptr<Block> take();
  void give(std::unique_ptr<Block> block);
  void clear() { spare_.clear(); }

 private:
  static constexpr std::size_t kMaxSpare = 1024;
  std::vector<std::unique_ptr<Block>> spare_;
};

class RecordStore {
 public:
  // 16 bytes; a text points into a text block.
  struct Cell {
    FieldKind kind;
    std::uint32_t length;
    union {
      double number;
      const char* text;
    };
  };

  RecordStore(std::size_t columns, BlockPool& pool);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  std::size_t columns() const { return columns_; }
  std::size_t rows() const { return rows_; }

  // The cells of a new last record; each must then be given its value with store().
  Cell* add_row();
  // One value of the statement's current row, from a column whose declared type gives `kind`
  // (empty for an expression).
  void store(Cell& cell, sqlite3_stmt* stmt, int column, FieldKind kind);

  const Cell& cell(std::size_t row, std::size_t column) const {
    const Cell* block = reinterpret_cast<const Cell*>(cell_blocks_[row / rows_per_block_]->bytes);
    return block[row % rows_per_block_ * columns_ + column];
  }

 private:
  void set_text(Cell& cell, const void* bytes, int size);

  BlockPool& pool_;
  std::size_t columns_;
  std::size_t rows_ = 0;
  std::size_t rows_per_block_;
  std::vector<std::unique_ptr<BlockPool::Block>> cell_blocks_;
  std::vector<std::unique_ptr<BlockPool::Block>> text_blocks_;
  std::vector<std::unique_ptr<char[]>> long_texts_;
  std::size_t text_room_ = 0;  // bytes left in the last text block
};

}  // namespace vn
