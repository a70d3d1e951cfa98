// One QApplication for the whole test run, gone before the process's exit handlers run (Qt's
// input devices must not outlive it).
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class QtRun : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "hours_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const kQtRun = ::testing::AddGlobalTestEnvironment(new QtRun);

}  // namespace
