// A C++ library for the loader tests: static objects, a guarded local static and exceptions that
// are thrown and caught inside the mapped code.
#include <cstdint>
#include <stdexcept>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

extern "C" int loader_test_host_destroyed __attribute__((weak));

namespace {

struct Tracker {
  std::string name = "constructed at load";
  ~Tracker() {
    if (&loader_test_host_destroyed) ++loader_test_host_destroyed;
  }
};

Tracker tracker;  // built by the initialisers, destroyed through the finalisers

}  // namespace

EXPORT const char* loader_test_tracker_name() { return tracker.name.c_str(); }

EXPORT std::intptr_t loader_test_catch(std::intptr_t fail) {
  try {
    if (fail) throw std::runtime_error("refused");
    return 1;
  } catch (const std::exception& error) {
    return -static_cast<std::intptr_t>(std::string(error.what()).size());
  }
}

EXPORT std::intptr_t loader_test_count_calls() {
  static std::intptr_t calls = [] { return std::string("seed").size() * 10; }();
  return ++calls;
}
