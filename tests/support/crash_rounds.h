// Kills a writer at random moments: each round forks a child that runs the writer and reports
// its progress through a pipe, kills it (and everything it started) with SIGKILL after a random
// delay, and checks what it left before the next round begins.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vn::test_support {

// The child's side of the pipe. Each write is numbered by the writer.
class CrashReporter {
 public:
  explicit CrashReporter(int fd) : fd_(fd) {}
  // Just before write n starts, and once it has returned success.
  void begin(long n);
  void done(long n);

 private:
  void send(char kind, long n);
  int fd_;
};

// What one round left, as the child had reported it when it was killed.
struct CrashRound {
  int number = 0;
  std::vector<long> done;     // every write that returned success, in order
  std::optional<long> begun;  // a write that had begun and not reported success
  bool mid_write() const { return begun.has_value(); }
  // The last write that returned success; 0 when none did.
  long last_done() const { return done.empty() ? 0 : done.back(); }
};

struct CrashRoundsPlan {
  std::string writer;  // named in the summary and in failures
  int rounds = 100;
  int longest_delay_us;  // the kill comes within this after the child's first report
};

struct CrashRoundsTotals {
  int rounds = 0;
  int mid_write = 0;
};

// While one lives, every database file the process creates or opens derives its key with few
// iterations: the rounds open a file with its key at least twice each, and the full derivation
// would take most of their time. Make it before the files of the test, which then open only
// while it lives; the files are encrypted all the same.
class CheapKeyDerivation {
 public:
  CheapKeyDerivation();
  ~CheapKeyDerivation();
  CheapKeyDerivation(const CheapKeyDerivation&) = delete;
  CheapKeyDerivation& operator=(const CheapKeyDerivation&) = delete;

 private:
  int previous_;
};

// The seed of every run: VN_CRASH_SEED when it is set, else a fresh one. Failures name it.
std::uint64_t crash_seed();

// Runs the rounds. `write` runs in the child and never returns (it loops until it is killed, or
// ends the child with _exit, which fails the round); `check` runs in the parent after each
// kill. The rounds stop at the first one that adds a test failure. Prints a one-line summary.
CrashRoundsTotals run_crash_rounds(const CrashRoundsPlan& plan,
                                   const std::function<void(CrashReporter&)>& write,
                                   const std::function<void(const CrashRound&)>& check);

}  // namespace vn::test_support
