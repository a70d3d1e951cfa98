// Applying the built-in skins through the skin engine the program carries in its data, and the
// skin numbers the two skin menu items step to. Window-free.
#pragma once

#include <string_view>

#include "skins/builtin_skins.h"

namespace vn {

// Attaches built-in skin n for 1 to 15; any other number (0 included) does nothing, and does not
// load the skin engine.
void apply_skin_number(int n);

// Hands the skin to the skin engine, mapping the engine on first use (at most once per run: a
// failed load is not tried again). The result of the engine is not looked at; always true.
bool attach_skin(SkinBlock skin);

// The skin engine as attach_skin mapped it.
struct SkinEngine {
  int skin_engine_loaded = 0;            // 1 once a load was tried, whether it worked or not
  void* skin_engine_module = nullptr;    // the mapped engine (a LoadedModule)
  void* skin_attach_function = nullptr;  // its SkinH_AttachRes
};

// The skin engine state of the run, kept here alone: the engine is mapped at most once per
// process and its skin covers every window of the process, so the state belongs to the process,
// not to a window or the program context. GUI thread only; tests reset it between cases.
SkinEngine& skin_engine();

struct SkinStep {
  int number = 0;       // the skin to apply and store
  bool notice = false;  // the step reached "no skin": the notice is shown
};

// "上一皮肤" from the stored text: one down; 0 shows the notice, below 0 wraps to 15.
SkinStep previous_skin_step(std::string_view stored);
// "下一皮肤" from the stored text: one up; above 15 shows the notice and becomes 0.
SkinStep next_skin_step(std::string_view stored);

}  // namespace vn
