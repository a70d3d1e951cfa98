#include "skins/skins.h"

#include <cstdint>

#include "embedded/skinengine/embedded_skinengine.h"
#include "embedded/skinengine/skin_engine_api.h"
#include "platform/loader/dll_loader.h"
#include "platform/text/text.h"

namespace vn {

SkinEngine& skin_engine() {
  static SkinEngine engine;
  return engine;
}

bool attach_skin(SkinBlock skin) {
  SkinEngine& state = skin_engine();
  if (state.skin_engine_loaded == 0) {
    // The loader reads the image only during the call, so it maps straight from the constant data.
    LoadedModule* engine =
        load_dll_from_memory(embedded_skinengine_bytes(), embedded_skinengine_size());
    state.skin_engine_module = engine;
    state.skin_attach_function = engine ? find_dll_export(engine, kSkinAttachExport) : nullptr;
    state.skin_engine_loaded = 1;
  }
  if (state.skin_attach_function) {
    std::intptr_t ignored = 0;
    call_dll_function(state.skin_attach_function, &ignored,
                      {reinterpret_cast<std::intptr_t>(skin.bytes),
                       static_cast<std::intptr_t>(skin.size), 0, 0, 0, 0});
  }
  return true;
}

void apply_skin_number(int n) {
  const SkinBlock skin = builtin_skin(n);
  if (skin.bytes) attach_skin(skin);
}

// Stepping works in 64 bits: a stored number at the limits of int must not overflow.
SkinStep previous_skin_step(std::string_view stored) {
  const std::int64_t n = std::int64_t{text_to_integer(stored)} - 1;
  if (n == 0) return {0, true};
  if (n < 0) return {kBuiltinSkinCount, false};
  return {static_cast<int>(n), false};
}

SkinStep next_skin_step(std::string_view stored) {
  const std::int64_t n = std::int64_t{text_to_integer(stored)} + 1;
  if (n > kBuiltinSkinCount) return {0, true};
  return {static_cast<int>(n), false};
}

}  // namespace vn
