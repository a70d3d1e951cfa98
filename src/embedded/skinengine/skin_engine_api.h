// The export of our skin engine, as its callers see it.
//
// SkinH_AttachRes(skin, length, 0, 0, 0, 0): skin is the address of a skin in the engine's format
// (she_format.h), length its size in bytes; the four arguments after them are reserved and
// ignored. A whole, undamaged skin becomes the style sheet of the application, so every window of
// the process, those opened later included, is drawn with it in place of the skin applied before;
// the result is then 1. A damaged skin, a call off the GUI thread or a process without a
// QApplication changes nothing and gives 0.
#pragma once

#include <cstdint>

namespace vn {

inline constexpr char kSkinAttachExport[] = "SkinH_AttachRes";

using SkinAttachFunction = std::intptr_t (*)(std::intptr_t skin, std::intptr_t length,
                                             std::intptr_t reserved_1, std::intptr_t reserved_2,
                                             std::intptr_t reserved_3, std::intptr_t reserved_4);

}  // namespace vn
