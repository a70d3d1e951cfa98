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

using test_support::RunResult;
using test_support::Step;
using test_support::StepKind;

// A variable that is set but empty counts as unset. The pointer is tested before its first
// character, since getenv gives null for an unknown name; with VN_CLERK_STEPS= the caller still
// gets "300" and std::stoi is not handed an empty text, on which it throws.
std::string setting(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}

test_support::StepKinds suite_kinds() {
  return test_support::parse_step_kinds(setting("VN_CLERK_KINDS", "all"), {});
}

TEST(MainWindowSequence, RandomClerkDaysAgreeWithTheModel) {
  // Text that is no number makes std::stoi or std::stoull throw, which ends this test as failed. A
  // total of 0 or less runs no sequence, because the loop's condition is tested before its first
  // pass.
  const int total = std::stoi(setting("VN_CLERK_STEPS", "300"));
  const std::uint64_t first_seed = std::stoull(setting("VN_CLERK_SEED", "1"));
  const bool keep_going = !setting("VN_CLERK_KEEP_GOING", "").empty();
  constexpr int kStepsPerSequence = 25;
  // Parsed once, so that all sequences of a run draw on the same kinds. generate_steps takes the
  // seed, the length and the kinds: to repeat a reported seed, set the same VN_CLERK_KINDS as
  // well.
  const test_support::StepKinds kinds = suite_kinds();
  int sequences = 0, steps = 0;
  // The run is bounded by steps, not by sequences, and the seed rises by one for each sequence. At
  // full length the default 300 steps make 12 sequences of 25, with seeds 1 to 12.
  for (std::uint64_t seed = first_seed; steps < total; ++seed) {
    // The last sequence is cut to what is left of the total: with VN_CLERK_STEPS=310, twelve
    // sequences of 25 leave 310 - 300 = 10 steps for the thirteenth.
    const std::vector<Step> sequence =
        test_support::generate_steps(seed, std::min(kStepsPerSequence, total - steps), kinds);
    const RunResult result = test_support::run_steps(sequence);
    ++sequences;
    // Counts the steps that were really generated, so the loop ends only if each sequence holds at
    // least one.
    steps += static_cast<int>(sequence.size());
    if (!result.failed) continue;
    // Shrinking starts from the failed result as well as the steps. The shortened sequence is then
    // run once more, because the result at hand describes the long one and the report must match
    // the steps printed as a test.
    const std::vector<Step> shortest = test_support::shrink_steps(sequence, result);
    // A non-fatal failure: the test is marked as failed but goes on, which lets the loop reach
    // further seeds when asked to keep going.
    ADD_FAILURE() << test_support::failure_report(seed, test_support::run_steps(shortest))
                  << "as a test: " << test_support::steps_as_code(shortest) << "\n";
    if (!keep_going) break;
  }
  // Printed after a failure too, since the loop is left by break and not by return.
  std::cout << "sequences " << sequences << ", steps " << steps << ", first seed " << first_seed
            << "\n";
}

}  // namespace
}  // namespace vn

namespace vn {
namespace {

// Shrunk sequences of faults the model found, kept as they were printed.
void expect_sequence_holds(const std::vector<Step>& steps) {
  // Seed 0 in the report is only a filler: a stored sequence is replayed from its steps and has no
  // seed.
  const RunResult result = test_support::run_steps(steps);
  EXPECT_FALSE(result.failed) << test_support::failure_report(0, result);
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

// The shortest sequences the model found failing before the program kept its rules, one for
// each fault, kept as they were printed.
TEST(MainWindowSequence, ShrunkSequencesOfFaultsFoundAgreeWithTheModel) {
  // A fault in words, used as the trace of a failure, and the steps that once showed it.
  struct Case {
    const char* fault;
    std::vector<Step> steps;
  };
  // Within one entry the order of steps counts, as the later ones act on the state the earlier
  // ones left: the query must come before the edit whose total is checked. Between entries no
  // state is handed on by this test.
  const Case cases[] = {
      {"time ranges totalled as minutes into 加班时长 and 请假时长",
       {{StepKind::hours_ranges,
         {355109371u, 1844341348u, 20868964u, 902304609u, 1361108166u, 961535303u}}}},
      {"\"给所有员工添加\" gives the hours only to those with a record of the date",
       {{StepKind::hours_all,
         {1370058296u, 3203347052u, 2915823002u, 3633385391u, 1169283517u, 974040934u}}}},
      {"a 姓名 edit keeps its trailing full-width blank",
       {{StepKind::edit_name_forms,
         {1895602663u, 452285907u, 1784790677u, 1716041605u, 171130212u, 702140503u}}}},
      {"the record window keeps the blank after a name",
       {{StepKind::add_record_name_forms,
         {417626947u, 865949072u, 1911774863u, 2182646926u, 1049426067u, 2133526616u}}}},
      {"a 日期 edit to \"5月1日\" is stored",
       {{StepKind::edit_date_forms,
         {1460001555u, 987018548u, 1119101908u, 3002881905u, 3622785504u, 1089434346u}}}},
      {"full-width digits and \"05\" in the record window's date",
       {{StepKind::add_record_date_forms,
         {4262294872u, 996789037u, 935554236u, 4244782056u, 899456365u, 428572210u}}}},
      {"删除指定记录 with every box empty deletes the sheet though the question was answered 否",
       {{StepKind::delete_filter,
         {1634368728u, 3624227089u, 2086853734u, 4088355951u, 1755854844u, 3655856766u}}}},
      {"新建考勤表 of a taken name while its password is not remembered empties the grid",
       {{StepKind::new_sheet,
         {3505777214u, 1187491059u, 2639122904u, 687411286u, 1657492028u, 4162410778u}}}},
      {"the 总计 row stays as it was after an edit in a query result",
       {{StepKind::query,
         {1668830313u, 4227715567u, 3818688449u, 715173220u, 3606762123u, 4012397728u}},
        {StepKind::edit_number,
         {2264972975u, 2535402259u, 884695811u, 1837259501u, 62091035u, 3012883236u}}}},
      {"the 总计 row stays as it was after 删除记录 in a query result",
       {{StepKind::query,
         {2325013619u, 2378341953u, 2318421040u, 2898743145u, 4194292712u, 185689690u}},
        {StepKind::delete_row,
         {1179587846u, 2827276602u, 1067826039u, 1175160907u, 279246776u, 2008999441u}}}},
      {"after 计算工资, 删除指定记录 shows the sheet but leaves it unbound",
       {{StepKind::wages,
         {1934834968u, 1637864125u, 1756472056u, 3440342986u, 2504420980u, 2121743388u}},
        {StepKind::delete_one,
         {4055674462u, 2347197859u, 1214523490u, 2377037836u, 2581732001u, 3272310023u}}}},
      {"after 计算工资, 清空考勤表 shows the sheet but leaves it unbound",
       {{StepKind::wages,
         {1853738620u, 133391062u, 1671879444u, 2734781949u, 3753717281u, 151225473u}},
        {StepKind::clear_sheet,
         {2054034517u, 1764734746u, 3338582079u, 3241810113u, 3753250277u, 3135741831u}}}},
      {"after a grid file, 清空考勤表 shows the sheet but leaves it unbound",
       {{StepKind::grid_save,
         {3335019103u, 2941016729u, 2689063454u, 237786882u, 1943672251u, 1121842013u}},
        {StepKind::grid_open,
         {3483175577u, 286448790u, 3245595249u, 508540109u, 635102301u, 1794260020u}},
        {StepKind::clear_sheet,
         {680598097u, 2278845865u, 1373383900u, 226397831u, 1825393345u, 2006529924u}}}},
      {"after 计算工资, 还原 shows the sheet but leaves it unbound",
       {{StepKind::backup,
         {983778496u, 808260020u, 273300560u, 4092603856u, 140483768u, 2956092800u}},
        {StepKind::wages,
         {1798585765u, 3858992323u, 2490810966u, 311887298u, 4003242037u, 1378274352u}},
        {StepKind::restore,
         {3678456487u, 1293870077u, 2372722379u, 1145983964u, 3963574217u, 1250005212u}}}},
      {"打开数据库 with a typo closes the database that was open",
       {{StepKind::open_database_typo,
         {36277223u, 268888389u, 2761748602u, 977497271u, 3945207035u, 3772420422u}},
        {StepKind::open_database_typo,
         {700642550u, 2341059166u, 4089797579u, 3495406028u, 1444522963u, 70239872u}}}},
  };
  for (const Case& c : cases) {
    // All cases fail at the same line of the helper, so the trace is what tells them apart. It
    // lasts for one pass of the loop.
    SCOPED_TRACE(c.fault);
    expect_sequence_holds(c.steps);
  }
}

}  // namespace
}  // namespace vn
