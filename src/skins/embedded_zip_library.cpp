#include "skins/embedded_zip_library.h"

#include "app/globals.h"
#include "embedded/ziplib/embedded_ziplib.h"
#include "skins/dll_loader.h"

namespace vn {

void load_embedded_zip_library() {
  Globals& state = globals();
  if (state.zip_library_module) return;
  // The loader reads the bytes only during the call, straight from the constant data.
  state.zip_library_module = load_dll_from_memory(embedded_ziplib_bytes(), embedded_ziplib_size());
}

}  // namespace vn
