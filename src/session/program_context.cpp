#include "session/program_context.h"

namespace vn {

ProgramContext::ProgramContext() : main_grid(kMainGridRows, 15), header_grid(2, 15) {
  main_grid.add_observer(&main_grid_changes);
}

std::string ProgramContext::program_file(const std::string& name) const {
  if (program_folder.empty()) return name;
  if (program_folder.back() == '/') return program_folder + name;
  return program_folder + "/" + name;
}

}  // namespace vn
