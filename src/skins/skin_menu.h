// The skin menu items "上一皮肤" (Ctrl+Q) and "下一皮肤" (Ctrl+P) of the main window: each reads
// peizhi/pifu afresh (default "15"), steps it, applies the new skin at once and stores the new
// number. Stepping to 0 shows kNoSkinNotice and takes effect only at the next start, as no skin is
// ever removed.
#pragma once

#include <string>

namespace vn {

inline constexpr char kNoSkinNotice[] = "目前为无皮肤状态，重起软件后生效。";

void choose_previous_skin(const std::string& settings_path);
void choose_next_skin(const std::string& settings_path);

}  // namespace vn
