#include "session/globals.h"

#include <memory>

namespace vn {
namespace {
std::unique_ptr<Globals> the_globals;
}  // namespace

void init_globals() { the_globals = std::make_unique<Globals>(); }

void free_globals() { the_globals.reset(); }

Globals& globals() {
  if (!the_globals) init_globals();
  return *the_globals;
}

}  // namespace vn
