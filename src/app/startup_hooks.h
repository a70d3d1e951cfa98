// The places in the start-up sequence whose work is done by other parts of the program: the
// stored skin, the stored grid appearance and the update check.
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

// Body of the background update check started at the end of start-up.
void update_check_thread();

}  // namespace vn
