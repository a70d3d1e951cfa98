#include "app/globals.h"

namespace vn {
namespace {
std::unique_ptr<Globals> the_globals;
}  // namespace

void init_globals() { the_globals = std::make_unique<Globals>(); }

void free_globals() {
  if (!the_globals) return;
  if (the_globals->download_object) {
    the_globals->download_object->stop();
    the_globals->download_object.reset();
  }
  the_globals.reset();
}

Globals& globals() {
  if (!the_globals) init_globals();
  return *the_globals;
}

}  // namespace vn
