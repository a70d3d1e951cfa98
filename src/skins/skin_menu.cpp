#include "skins/skin_menu.h"

#include <QString>

#include "platform/ui/modal.h"
#include "settings/main_settings.h"
#include "skins/skins.h"

namespace vn {
namespace {

void take_step(const std::string& settings_path, SkinStep (*step)(std::string_view)) {
  const SkinStep next = step(read_skin_number(settings_path));
  if (next.notice) message_box(QString::fromUtf8(kNoSkinNotice), QString(), kIconInformation);
  apply_skin_number(next.number);
  // A failed write keeps the old number, so the next step starts from it again.
  write_skin_number(settings_path, next.number);
}

}  // namespace

void choose_previous_skin(const std::string& settings_path) {
  take_step(settings_path, previous_skin_step);
}

void choose_next_skin(const std::string& settings_path) {
  take_step(settings_path, next_skin_step);
}

}  // namespace vn
