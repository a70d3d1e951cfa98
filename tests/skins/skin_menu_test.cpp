// The two skin menu items on a real settings file, with the real engine and message box seam.
#include "skins/skin_menu.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/profile/profile.h"
#include "platform/ui/modal.h"
#include "skins/skins.h"
#include "support/settings_folder.h"
#include "support/skin_styles.h"

namespace vn {
namespace {

using test::application_style;
using test::builtin_style;
using test::kUntouchedStyle;

// The settings file with pifu = stored, or a peizhi section without it.
void store(const SettingsFolder& folder, const std::optional<std::string>& stored) {
  std::string text = "[peizhi]\r\ndangqianbiao=一月\r\n";
  if (stored) text += "pifu=" + *stored + "\r\n";
  folder.put(text);
}

enum class Item { previous, next };

struct Step {
  std::optional<std::string> stored;  // nullopt: no pifu key
  Item item;
  const char* written;
  int shown_skin;  // 0: the style on screen stays
  bool notice;
};

TEST(SkinMenu, StepsWrapAndStoreAsTheItemsDefine) {
  const Step steps[] = {
      // No pifu: skin 3 shows since start-up, and both items step from it.
      {std::nullopt, Item::previous, "2", 2, false},
      {std::nullopt, Item::next, "4", 4, false},
      {"1", Item::previous, "0", 0, true},
      {"2", Item::previous, "1", 1, false},
      {"0", Item::previous, "15", 15, false},
      {"0", Item::next, "1", 1, false},
      {"15", Item::next, "0", 0, true},
      {"15", Item::previous, "14", 14, false},
      {"14", Item::next, "15", 15, false},
      {"20", Item::previous, "19", 0, false},
      {"20", Item::next, "0", 0, true},
      {"-5", Item::previous, "15", 15, false},
      {"-5", Item::next, "-4", 0, false},
      {"-1", Item::next, "0", 0, false},  // reaching 0 from below shows nothing
      {"abc", Item::previous, "15", 15, false},
      {"abc", Item::next, "1", 1, false},
      {"", Item::previous, "15", 15, false},
      {"", Item::next, "1", 1, false},
      {"８x", Item::previous, "7", 7, false},  // full-width digits count
      {" 3", Item::next, "4", 4, false},
      {"2147483647", Item::next, "0", 0, true},
      {"-2147483648", Item::previous, "15", 15, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE((step.stored ? "\"" + *step.stored + "\"" : std::string("no pifu")) +
                 (step.item == Item::previous ? " 上一皮肤" : " 下一皮肤"));
    skin_engine() = {};
    qApp->setStyleSheet(kUntouchedStyle);
    SettingsFolder folder;
    store(folder, step.stored);
    ModalResponder responder;
    if (step.notice) responder.answer_message(kButtonOk);

    if (step.item == Item::previous) {
      choose_previous_skin(folder.path());
    } else {
      choose_next_skin(folder.path());
    }

    EXPECT_EQ(ini_read(folder.path(), "peizhi", "pifu", "missing"), step.written);
    EXPECT_EQ(ini_read(folder.path(), "peizhi", "dangqianbiao"), "一月");
    EXPECT_EQ(application_style(),
              step.shown_skin ? builtin_style(step.shown_skin) : kUntouchedStyle);
    // No skin applied, no engine mapped.
    EXPECT_EQ(skin_engine().skin_engine_loaded, step.shown_skin ? 1 : 0);
    const auto shown = responder.shown(ModalKind::message_box);
    ASSERT_EQ(shown.size(), step.notice ? 1u : 0u);
    if (step.notice) {
      EXPECT_EQ(shown[0].text, QString::fromUtf8(kNoSkinNotice));
      EXPECT_EQ(shown[0].icon, kIconInformation);
      EXPECT_EQ(shown[0].title, kDefaultTitle);
    }
  }
  qApp->setStyleSheet(QString());
}

TEST(SkinMenu, ASettingThatCannotBeWrittenStaysAsItWas) {
  skin_engine() = {};
  SettingsFolder folder;
  store(folder, "9");
  // A folder where the file should be: it can be read as missing but never written.
  const std::string blocked = folder.path() + ".d";
  std::filesystem::create_directory(blocked);
  const std::string unwritable = blocked + "/missing/kqbpz.ini";
  ModalResponder responder;
  choose_previous_skin(unwritable);
  EXPECT_FALSE(std::filesystem::exists(unwritable));
  EXPECT_EQ(application_style(), builtin_style(2));  // the default "3", one down
  choose_next_skin(folder.path());
  EXPECT_EQ(ini_read(folder.path(), "peizhi", "pifu"), "10");
  qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace vn
