// The program's own version: shown in the about window and compared with the version the update
// server offers. Qt-free.
#pragma once

namespace vn {

inline constexpr const char* kProgramVersion = "1.2.0.0";

}  // namespace vn
