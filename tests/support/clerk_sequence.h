// A clerk's day as a random sequence of steps, run through the real main window and its windows
// offscreen, with the reference model of the sheets checked after every step; a failing
// sequence is shrunk to a shortest one that still fails and printed as numbered steps.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vn::test_support {

// What a clerk does. The kinds marked in kStepKinds as relying on a rule some later change
// brings can be left out of a run.
enum class StepKind {
  add_record,
  add_record_name_forms,  // names with blanks around them, full-width letters, a line break
  add_record_date_forms,  // "05" and full-width digits in the date boxes
  blank_record,
  edit_number,
  edit_refused,
  edit_back,
  edit_name,
  edit_name_forms,
  edit_date,
  edit_date_forms,  // 2024-5-9, 2024/5/9, full-width digits, "5月9日"
  hours_named,
  hours_selected,
  hours_all,
  hours_ranges,  // time ranges totalled with Enter
  delete_row,
  delete_one,     // 删除指定记录 with name and whole date
  delete_filter,  // 删除指定记录 with any boxes, answering its question
  clear_sheet,
  query,
  refresh,
  wages,
  backup,
  restore,
  open_sheet,
  new_sheet,
  open_database,
  open_database_typo,
  close_database,
  grid_save,
  grid_open,
  restart,
  count
};

struct StepKindInfo {
  StepKind kind;
  const char* name;
  int weight;
};
extern const std::array<StepKindInfo, static_cast<int>(StepKind::count)> kStepKinds;

// One step: its kind and the random numbers its choices are taken from when it runs, so that a
// step still means something after the steps before it were dropped.
struct Step {
  StepKind kind = StepKind::refresh;
  std::array<std::uint32_t, 6> pick{};
};

using StepKinds = std::set<StepKind>;
StepKinds all_step_kinds();
// Names separated by "," or blanks; "all" for every kind, "-name" leaves one out.
StepKinds parse_step_kinds(const std::string& names, const StepKinds& start);
std::string step_kind_name(StepKind kind);

std::vector<Step> generate_steps(std::uint64_t seed, int count, const StepKinds& kinds);

struct RunResult {
  bool failed = false;
  int failed_step = -1;            // 0-based; -1 when it failed before the first
  std::string category;            // which check: records, grid, wages, files, connection
  std::string message;             // what differed
  std::vector<std::string> lines;  // each step run, as a person would do it
};

// Runs the steps on a fresh program folder and stops at the first failed check.
RunResult run_steps(const std::vector<Step>& steps);

// The shortest sequence found that still fails the same check.
std::vector<Step> shrink_steps(const std::vector<Step>& steps, const RunResult& failure);

// The seed, the numbered steps and what went wrong.
std::string failure_report(std::uint64_t seed, const RunResult& failure);
// The steps as a C++ initializer, to keep a shrunk sequence as a regular test.
std::string steps_as_code(const std::vector<Step>& steps);

}  // namespace vn::test_support
