// One QApplication for the whole test run, made before the first test and gone before the
// process's exit handlers run (Qt's input devices must not outlive it). Linked as an object
// library, so that its registration is never dropped by the linker. A modal that a test's
// ModalResponder has no answer for fails that test.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/ui/modal.h"

namespace {

class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // The offscreen platform's own screen is 800 x 800, smaller than the main window: the
    // windows run on a desktop's screen instead.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "offscreen") == 0)
      setenv("QT_QPA_PLATFORM", "offscreen:configfile=" VN_TEST_SCREEN, 1);
    app_ = std::make_unique<QApplication>(argc_, argv_);
    vn::set_unanswered_modal_handler([](const vn::ModalRequest& request) {
      ADD_FAILURE() << "no answer queued for " << vn::describe_modal(request).toStdString();
    });
  }
  void TearDown() override {
    vn::set_unanswered_modal_handler(nullptr);
    app_.reset();
  }

 private:
  int argc_ = 1;
  char name_[16] = "vn_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
