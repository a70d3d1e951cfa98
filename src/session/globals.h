// The program's global state: what its windows share that neither the program context (the
// sheet state, the paths) nor a window or module of its own holds (the update keeps its own in
// its session), with its initial value. One instance lives for the whole run.
#pragma once

namespace vn {

// Empty now: every piece of state the program holds has an owner of its own.
struct Globals {};

// Creates the global state with its initial values (replacing any earlier one).
void init_globals();
// Releases the global state and frees every text.
void free_globals();
// The global state of the run; init_globals must have run.
Globals& globals();

}  // namespace vn
