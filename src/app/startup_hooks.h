// The places in the start-up sequence whose work is done by other parts of the program: the
// stored skin and the stored grid appearance.
#pragma once

#include <vector>

namespace vn {

struct ProgramContext;

// Attaches built-in skin n for 1 to 15 and nothing for any other number.
void apply_skin_number(int n);
// The numbers apply_skin_number was called with in this run, oldest first.
const std::vector<int>& applied_skin_numbers();
void clear_applied_skin_numbers();

// Applies the stored appearance (section jiemian) to the main grid.
void apply_interface_settings(ProgramContext& context);

}  // namespace vn
