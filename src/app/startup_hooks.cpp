/*
 * Takes the main grid from the context and the settings path from the globals and passes both to
 * the overload that does the work.
 */
#include "app/startup_hooks.h"

#include "app/globals.h"
#include "app/program_context.h"
#include "grid/grid_appearance.h"

namespace vn {

void apply_interface_settings(ProgramContext& context) {
  apply_interface_settings(context.main_grid, globals().settings_path);
}

}  // namespace vn
