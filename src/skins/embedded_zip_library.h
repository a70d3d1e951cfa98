// The start-up step that maps the zip library carried in the program's data.
#pragma once

namespace vn {

// Maps the embedded zip library and keeps its module in globals().zip_library_module (null when
// the load failed; nothing is reported). A module already loaded is kept, so the library is mapped
// at most once per run.
void load_embedded_zip_library();

}  // namespace vn
