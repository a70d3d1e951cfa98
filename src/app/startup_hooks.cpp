#include "app/startup_hooks.h"

#include <mutex>

#include "app/globals.h"
#include "app/program_context.h"
#include "grid/grid_appearance.h"

namespace vn {
namespace {

std::mutex skin_mutex;
std::vector<int> skin_numbers;

}  // namespace

void apply_skin_number(int n) {
  // Skins arrive with the skin engine; until then only the request is kept.
  std::lock_guard lock(skin_mutex);
  skin_numbers.push_back(n);
}

const std::vector<int>& applied_skin_numbers() { return skin_numbers; }

void clear_applied_skin_numbers() {
  std::lock_guard lock(skin_mutex);
  skin_numbers.clear();
}

void apply_interface_settings(ProgramContext& context) {
  apply_interface_settings(context.main_grid, globals().settings_path);
}

}  // namespace vn
