// Holds the program's clock at a given time for one scope, and lets it run again however the
// test ends.
#pragma once

#include <optional>

#include "platform/text/clock.h"

namespace vn::test_support {

class FixedClock {
 public:
  explicit FixedClock(const DateTimeParts& at) { clock_set(at); }
  ~FixedClock() { clock_set(std::nullopt); }
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  void set(const DateTimeParts& at) { clock_set(at); }
};

}  // namespace vn::test_support
