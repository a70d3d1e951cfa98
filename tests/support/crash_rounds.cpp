/*
 * Forks a child for each round, lets it write until a random moment, kills it and hands the check
 * what the child had reported. Progress travels through a pipe as short text lines, which the
 * parent gathers in one buffer and parses only after the child is dead and the pipe has ended. One
 * seed feeds the delays, so giving it again draws the same ones. The key derivation guard stands
 * apart: it changes a process-wide setting, which children forked while it lives inherit.
 */
#include "support/crash_rounds.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace vn::test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Reads what is there, waiting at most until the deadline; false at the end of the pipe.
bool read_reports(int fd, std::string& buffer, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  pollfd p{fd, POLLIN, 0};
  // A deadline already past gives a wait of 0, not a negative one, which poll would take as
  // forever. A timeout returns true, since the pipe is still open, so callers check the clock
  // themselves.
  const int ready = poll(&p, 1, static_cast<int>(std::max<long>(0, left.count())));
  if (ready <= 0) return true;
  char chunk[4096];
  const ssize_t n = read(fd, chunk, sizeof chunk);
  if (n < 0) return errno == EINTR;
  if (n == 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

CrashRound parse_reports(int number, const std::string& buffer) {
  CrashRound round;
  round.number = number;
  std::size_t start = 0;
  // Only lines ended by a newline count. "b1\nd1\nb2\n" gives done {1} and begun 2, a kill during
  // write 2.
  for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
    const char kind = buffer[start];
    const long n = std::strtol(buffer.c_str() + start + 1, nullptr, 10);
    if (kind == 'b') {
      round.begun = n;
    } else if (kind == 'd') {
      round.done.push_back(n);
      round.begun.reset();
    }
  }
  return round;
}

// Runs a cipher setting, which holds for the whole process, and returns its first value.
int cipher_setting(const std::string& pragma) {
  sqlite3* db = nullptr;
  int value = 0;
  if (sqlite3_open(":memory:", &db) == SQLITE_OK) {
    sqlite3_exec(
        db, pragma.c_str(),
        [](void* out, int, char** values, char**) {
          if (values[0] != nullptr) *static_cast<int*>(out) = std::atoi(values[0]);
          return 0;
        },
        &value, nullptr);
  }
  // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
  sqlite3_close(db);
  return value;
}

}  // namespace

CheapKeyDerivation::CheapKeyDerivation()
    : previous_(cipher_setting("PRAGMA cipher_default_kdf_iter")) {
  cipher_setting("PRAGMA cipher_default_kdf_iter = 2");
}

CheapKeyDerivation::~CheapKeyDerivation() {
  cipher_setting("PRAGMA cipher_default_kdf_iter = " + std::to_string(previous_));
}

void CrashReporter::send(char kind, long n) {
  const std::string line = kind + std::to_string(n) + "\n";
  // The line goes out in a single write, short enough for a pipe to take whole, so a kill cannot
  // leave half of it. If it fails, the child exits and the parent sees an exit code instead of a
  // signal.
  if (write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(120);
}
void CrashReporter::begin(long n) { send('b', n); }
void CrashReporter::done(long n) { send('d', n); }

std::uint64_t crash_seed() {
  static const std::uint64_t seed = []() -> std::uint64_t {
    if (const char* given = std::getenv("VN_CRASH_SEED")) return std::strtoull(given, nullptr, 10);
    return (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  }();
  return seed;
}

CrashRoundsTotals run_crash_rounds(const CrashRoundsPlan& plan,
                                   const std::function<void(CrashReporter&)>& write,
                                   const std::function<void(const CrashRound&)>& check) {
  const std::uint64_t seed = crash_seed();
  // The writer's name is mixed in so that different writers under one seed get different delays.
  std::mt19937_64 random(seed ^ std::hash<std::string>{}(plan.writer));
  std::uniform_int_distribution<long> delay(0, plan.longest_delay_us);
  CrashRoundsTotals totals;
  for (int number = 0; number < plan.rounds; ++number) {
    SCOPED_TRACE("crash rounds of " + plan.writer + ": seed " + std::to_string(seed) +
                 " (VN_CRASH_SEED repeats it), round " + std::to_string(number));
    int fds[2];
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "no pipe";
      break;
    }
    // Buffered output would be copied into the child by fork and could then be printed twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      // A group of its own, so that the kill also takes whatever the writer started.
      setpgid(0, 0);
      close(fds[0]);
      CrashReporter reporter(fds[1]);
      write(reporter);
      _exit(121);
    }
    // The parent must drop its own write end, or the pipe would never report its end.
    close(fds[1]);
    if (child < 0) {
      close(fds[0]);
      ADD_FAILURE() << "no child";
      break;
    }
    // Parent and child both set the group, so it exists before the kill whichever of them runs
    // first.
    setpgid(child, child);
    // The delay runs from the first report, so the set-up of the child (opening a file with its
    // key, say) does not use it up.
    std::string buffer;
    bool open = true;
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(30);
    while (open && buffer.empty() && Clock::now() < give_up)
      open = read_reports(fds[0], buffer, give_up);
    const Clock::time_point kill_at = Clock::now() + std::chrono::microseconds(delay(random));
    while (open && Clock::now() < kill_at) open = read_reports(fds[0], buffer, kill_at);
    kill(-child, SIGKILL);
    // Reaches the child itself even if its group could not be set up.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // The end of the pipe comes when every process of the group that held it has died.
    while (read_reports(fds[0], buffer, Clock::now() + std::chrono::seconds(5))) {
    }
    close(fds[0]);
    if (!WIFSIGNALED(status)) {
      ADD_FAILURE() << "the writer ended by itself, exit code " << WEXITSTATUS(status);
      break;
    }
    // Parsed after the pipe is drained, so reports sent just before the kill still count.
    const CrashRound round = parse_reports(number, buffer);
    ++totals.rounds;
    if (round.mid_write()) ++totals.mid_write;
    check(round);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("[crash rounds] %s: %d rounds, %d killed mid-write, seed %llu\n", plan.writer.c_str(),
              totals.rounds, totals.mid_write, static_cast<unsigned long long>(seed));
  return totals;
}

}  // namespace vn::test_support
