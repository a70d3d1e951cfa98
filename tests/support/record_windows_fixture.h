// The record windows on a real sheet, with every message box answered and recorded.
#pragma once

#include <QWidget>

#include "platform/ui/modal.h"
#include "platform/ui/window.h"
#include "support/qt_app.h"
#include "support/records_fixture.h"

namespace vn::test_support {

class RecordWindowsTest : public RecordsTest {
 protected:
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets()) window->close();
    flush_closed_windows();
    RecordsTest::TearDown();
  }
  template <class W>
  W* open() {
    return load_window<W>(nullptr, false, context);
  }

  ModalResponder responder;
};

}  // namespace vn::test_support
