// Helpers for driving the real windows offscreen.
#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <functional>

#include "platform/ui/modal.h"

namespace vn::test_support {

// Processes events until the condition holds, at most `rounds` passes; returns the condition.
inline bool process_until(const std::function<bool()>& condition, int rounds = 200) {
  for (int i = 0; i < rounds && !condition(); ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return condition();
}

// A window driver that works on the window as its own type.
template <class W>
std::function<void(QWidget*)> drive(std::function<void(W&)> fn) {
  return [fn = std::move(fn)](QWidget* window) {
    if (auto* w = dynamic_cast<W*>(window)) fn(*w);
  };
}

}  // namespace vn::test_support
