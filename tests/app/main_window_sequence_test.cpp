// A clerk's day as random sequences of steps through the real main window, each step checked
// against the model of the sheets. A bounded run belongs to the suite; for a long one:
//   QT_QPA_PLATFORM=offscreen VN_CLERK_STEPS=10000 build/tests/app/main_window_sequence_test
// VN_CLERK_SEED sets the first seed, VN_CLERK_KINDS the step kinds ("all", the default, names,
// "-name"), VN_CLERK_KEEP_GOING=1 reports every failing sequence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "support/clerk_sequence.h"

namespace vn {
namespace {

using testing::RunResult;
using testing::Step;
using testing::StepKind;

std::string setting(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}

testing::StepKinds suite_kinds() {
  return testing::parse_step_kinds(setting("VN_CLERK_KINDS", "all"), {});
}

TEST(MainWindowSequence, RandomClerkDaysAgreeWithTheModel) {
  const int total = std::stoi(setting("VN_CLERK_STEPS", "300"));
  const std::uint64_t first_seed = std::stoull(setting("VN_CLERK_SEED", "1"));
  const bool keep_going = !setting("VN_CLERK_KEEP_GOING", "").empty();
  constexpr int kStepsPerSequence = 25;
  const testing::StepKinds kinds = suite_kinds();
  int sequences = 0, steps = 0;
  for (std::uint64_t seed = first_seed; steps < total; ++seed) {
    const std::vector<Step> sequence =
        testing::generate_steps(seed, std::min(kStepsPerSequence, total - steps), kinds);
    const RunResult result = testing::run_steps(sequence);
    ++sequences;
    steps += static_cast<int>(sequence.size());
    if (!result.failed) continue;
    const std::vector<Step> shortest = testing::shrink_steps(sequence, result);
    ADD_FAILURE() << testing::failure_report(seed, testing::run_steps(shortest))
                  << "as a test: " << testing::steps_as_code(shortest) << "\n";
    if (!keep_going) break;
  }
  std::cout << "sequences " << sequences << ", steps " << steps << ", first seed " << first_seed
            << "\n";
}

}  // namespace
}  // namespace vn

namespace vn {
namespace {

// Shrunk sequences of faults the model found, kept as they were printed.
void expect_sequence_holds(const std::vector<Step>& steps) {
  const RunResult result = testing::run_steps(steps);
  EXPECT_FALSE(result.failed) << testing::failure_report(0, result);
}

// Typing into a cell and then back to the text it showed when the cursor came: both reach the
// record.
TEST(MainWindowSequence, AnEditBackToTheTextTheCursorFoundIsStored) {
  expect_sequence_holds({
      {StepKind::edit_number,
       {2201769770u, 94514145u, 1174830823u, 3022710352u, 3064130713u, 2416518441u}},
      {StepKind::edit_back,
       {4144745840u, 12806642u, 2191713760u, 828165617u, 385961860u, 138095103u}},
  });
}

}  // namespace
}  // namespace vn
