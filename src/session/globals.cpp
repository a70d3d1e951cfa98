#include "session/globals.h"

#include <atomic>

namespace vn {
namespace {
std::unique_ptr<Globals> the_globals;
std::atomic<int> background_users{0};
}  // namespace

GlobalsInUse::GlobalsInUse() { ++background_users; }
GlobalsInUse::~GlobalsInUse() { --background_users; }

void init_globals() { the_globals = std::make_unique<Globals>(); }

void free_globals() {
  if (!the_globals) return;
  if (the_globals->download_object) {
    the_globals->download_object->stop();
    the_globals->download_object.reset();
  }
  if (background_users.load() > 0) return;
  the_globals.reset();
}

Globals& globals() {
  if (!the_globals) init_globals();
  return *the_globals;
}

}  // namespace vn
