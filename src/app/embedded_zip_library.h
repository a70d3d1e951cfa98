// The start-up step that maps the zip library carried in the program's data.
#pragma once

namespace vn {

struct LoadedModule;

// Maps the embedded zip library and returns its module (null when the load failed; nothing is
// reported). The module is kept for the run, so the library is mapped at most once.
const LoadedModule* load_embedded_zip_library();

}  // namespace vn
