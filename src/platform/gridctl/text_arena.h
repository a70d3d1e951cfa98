// Storage for the grid's longer cell texts: one arena per grid instead of one heap string per
// cell. Texts are appended to fixed blocks that never move, so a text read from the arena stays
// readable while other texts are stored; only compact() moves them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vn {

class TextArena {
 public:
  // Where a text lives: block, offset in it, length.
  struct Place {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
  };

  Place store(std::string_view text);
  std::string_view at(const Place& place) const {
    return {blocks_[place.block].data() + place.offset, place.size};
  }
  // The text at the place is no longer used.
  void release(const Place& place) { live_ -= place.size; }
  // More than half of what the arena holds is released texts.
  bool wants_compaction() const { return used_ - live_ > std::max(live_, kBlockSize * 16); }
  void clear();

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  std::vector<std::vector<char>> blocks_;
  std::uint32_t shared_ = 0;       // the block short texts go to
  std::size_t tail_ = kBlockSize;  // bytes used in it
  std::size_t used_ = 0;
  std::size_t live_ = 0;
};

}  // namespace vn
