// Any bytes as the update information page: the parser must not crash, and whatever it offers
// must be a non-empty list of plain file names for a version other than the program's own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "session/globals.h"
#include "update/update_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const vn::UpdateInfo info = vn::parse_update_info(page, vn::kProgramVersion);
  if (info.offered) {
    if (!info.readable || info.file_list.empty() || info.newest_version == vn::kProgramVersion)
      std::abort();
    for (const std::string& name : info.file_list)
      if (!vn::is_plain_file_name(name) || name.find_first_of("/\\") != std::string::npos)
        std::abort();
  } else if (!info.file_list.empty()) {
    std::abort();
  }
  std::string fifth;
  vn::init_globals();
  const bool shown = vn::take_update_offer(page, vn::kProgramVersion, "b/", "t", fifth);
  if (shown != info.offered || vn::globals().update_file_list != info.file_list) std::abort();
  return 0;
}
