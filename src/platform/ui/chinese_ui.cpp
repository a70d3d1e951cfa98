/*
 * Gives Qt a Chinese locale, then Chinese texts and a font. use_chinese_locale makes Qt read its
 * system locale under temporary environment values and puts the old ones back; install_chinese_ui
 * later works on the existing application, and its result reports the translations alone, not the
 * font.
 */
#include "platform/ui/chinese_ui.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <optional>
#include <utility>
#include <vector>

namespace vn {

void use_chinese_locale() {
  // LC_ALL outranks every other locale variable; LANGUAGE names the languages of the texts.
  const std::pair<const char*, const char*> chinese[] = {{"LC_ALL", "zh_CN.UTF-8"},
                                                         {"LANGUAGE", "zh_CN"}};
  // An empty entry means the variable was unset, so it is removed afterwards instead of being left
  // as an empty string.
  std::vector<std::optional<QByteArray>> was;
  for (const auto& [name, value] : chinese) {
    was.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value);
  }
  (void)QLocale::system();  // read now, while the environment names Chinese
  for (std::size_t i = 0; i < was.size(); ++i) {
    if (was[i])
      qputenv(chinese[i].first, *was[i]);
    else
      qunsetenv(chinese[i].first);
  }
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

bool install_chinese_ui(QApplication& app) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool loaded = false;
  for (const char* catalog : {"qtbase", "qt"}) {
    auto* translator = new QTranslator(&app);
    if (translator->load(chinese, QString::fromLatin1(catalog), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
      loaded = true;
      break;
    }
    // Reached only on failure; an installed translator stays and is owned by the application.
    delete translator;
  }
  const QStringList families = QFontDatabase::families();
  // The first installed family in list order wins; only the family changes, so the font keeps its
  // size.
  for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "WenQuanYi Zen Hei"}) {
    const QString name = QString::fromLatin1(family);
    if (!families.contains(name)) continue;
    QFont font = QApplication::font();
    font.setFamily(name);
    QApplication::setFont(font);
    break;
  }
  return loaded;
}

}  // namespace vn
