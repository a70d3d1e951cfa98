#include "app/embedded_zip_library.h"

#include "embedded/ziplib/embedded_ziplib.h"
#include "platform/loader/dll_loader.h"

namespace vn {

const LoadedModule* load_embedded_zip_library() {
  // The loader reads the bytes only during the call, straight from the constant data.
  static LoadedModule* const module =
      load_dll_from_memory(embedded_ziplib_bytes(), embedded_ziplib_size());
  return module;
}

}  // namespace vn
