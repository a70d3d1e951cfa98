// Any bytes as the update information page: the parser must not crash, and whatever it offers
// must be a non-empty list of plain file names for a version other than the program's own, the
// last of them the program's file name or an archive.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/update_info.h"
#include "update/update_install.h"
#include "update/update_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const vn::UpdateInfo info = vn::parse_update_info(page, vn::kProgramVersion, "vornetic");
  if (info.offered) {
    if (!info.readable || info.file_list.empty() || info.newest_version == vn::kProgramVersion)
      std::abort();
    if (info.file_list.back() != "vornetic" && !vn::holds_zip(info.file_list.back())) std::abort();
    for (const std::string& name : info.file_list)
      if (!vn::is_plain_file_name(name) || name.find_first_of("/\\") != std::string::npos)
        std::abort();
  } else if (!info.file_list.empty()) {
    std::abort();
  }
  std::string fifth;
  vn::UpdateSession session;
  vn::UpdateEnvironment environment;
  environment.program_file = "/program/vornetic";
  session.set_environment(environment);
  const bool shown = vn::take_update_offer(session, page, vn::kProgramVersion, "b/", "t", fifth);
  if (shown != info.offered || session.offer().file_list != info.file_list) std::abort();
  return 0;
}
