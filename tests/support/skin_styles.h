// What the skin tests share: the installed style sheet as text, a skin's parsed texts, the Qt
// warnings raised while widgets are polished.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <string>

#include "embedded/skinengine/she_format.h"
#include "skins/builtin_skins.h"

namespace vn::test {

inline std::string application_style() { return qApp->styleSheet().toStdString(); }

// A style that no skin sets, installed before a step so that "nothing applied" shows.
inline constexpr char kUntouchedStyle[] = "QLabel { color: #010203; }";

inline SheSkin parsed(SkinBlock block) {
  SheSkin skin;
  EXPECT_TRUE(parse_she(block.bytes, block.size, skin));
  return skin;
}

inline std::string builtin_style(int number) {
  return std::string(parsed(builtin_skin(number)).style_sheet);
}

// Collects the Qt warnings raised while it lives.
class QtWarnings {
 public:
  QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::collect)) { seen().clear(); }
  ~QtWarnings() { qInstallMessageHandler(previous_); }
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;
  const QStringList& messages() const { return seen(); }

 private:
  static QStringList& seen() {
    static QStringList messages;
    return messages;
  }
  static void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) seen().append(message);
  }
  QtMessageHandler previous_;
};

}  // namespace vn::test
