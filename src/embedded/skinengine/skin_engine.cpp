// Our skin engine: a shared library the program maps from its own data with its loader. Code here
// is unknown to the system loader, so it keeps no thread-local data and no state of its own: the
// style sheet lives in the application object.
#include <QApplication>
#include <QString>
#include <QThread>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "embedded/skinengine/she_format.h"
#include "embedded/skinengine/skin_engine_api.h"

extern "C" __attribute__((visibility("default"))) std::intptr_t SkinH_AttachRes(
    std::intptr_t skin, std::intptr_t length, std::intptr_t, std::intptr_t, std::intptr_t,
    std::intptr_t) {
  static_assert(std::is_same_v<decltype(&SkinH_AttachRes), vn::SkinAttachFunction>);
  if (skin == 0 || length <= 0) return 0;
  vn::SheSkin parsed;
  if (!vn::parse_she(reinterpret_cast<const unsigned char*>(skin), static_cast<std::size_t>(length),
                     parsed))
    return 0;
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Widgets are styled only on their own thread.
  if (!app || QThread::currentThread() != app->thread()) return 0;
  try {
    app->setStyleSheet(QString::fromUtf8(parsed.style_sheet.data(),
                                         static_cast<qsizetype>(parsed.style_sheet.size())));
  } catch (...) {
    return 0;  // nothing may unwind into the caller, which knows no C++
  }
  return 1;
}
