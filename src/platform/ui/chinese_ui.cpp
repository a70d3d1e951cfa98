/*
 * Makes Chinese (China) the default locale, then goes through translation catalogs and fonts in
 * order of preference, keeping the first of each that works. The two searches are independent: a
 * missing font does not change the result, which reports the translations alone.
 */
#include "platform/ui/chinese_ui.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vn {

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
    // A translator that did not load or install would otherwise stay with the application until it
    // ends.
    delete translator;
  }
  const QStringList families = QFontDatabase::families();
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
