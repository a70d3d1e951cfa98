#include "platform/gridctl/text_arena.h"

#include <algorithm>
#include <cstring>

namespace vn {

TextArena::Place TextArena::store(std::string_view text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  used_ += size;
  live_ += size;
  // A long text gets a block of its own; the shared block stays open for the short ones.
  if (size > kBlockSize / 4) {
    blocks_.emplace_back(text.begin(), text.end());
    return {static_cast<std::uint32_t>(blocks_.size() - 1), 0, size};
  }
  if (blocks_.empty() || kBlockSize - tail_ < size) {
    blocks_.emplace_back(kBlockSize);
    shared_ = static_cast<std::uint32_t>(blocks_.size() - 1);
    tail_ = 0;
  }
  const Place place{shared_, static_cast<std::uint32_t>(tail_), size};
  if (size > 0) std::memcpy(blocks_[shared_].data() + tail_, text.data(), size);
  tail_ += size;
  return place;
}

void TextArena::clear() {
  std::vector<std::vector<char>>().swap(blocks_);
  tail_ = kBlockSize;
  shared_ = 0;
  used_ = live_ = 0;
}

}  // namespace vn
