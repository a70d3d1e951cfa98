// The stored grid appearance, applied to the main grid in its place in the start-up sequence.
#pragma once

namespace vn {

struct ProgramContext;

// Applies the stored appearance (section jiemian) to the main grid.
void apply_interface_settings(ProgramContext& context);

}  // namespace vn
