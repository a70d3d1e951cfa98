/*
 * Checks how temporary files are named and created beside their target, and which of them a later
 * sweep removes. The name carries the writer's process id, and the sweep tells a leftover from a
 * file still being written by whether that process runs. One sweep covers a whole folder, the
 * other a single target's temporaries.
 */
#include "platform/files/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vn {
namespace {

using test_support::TempFolder;
using test_support::write_bytes;

// The id of a process that has ended.
std::string ended_process() {
  // The child leaves through _exit, so it neither flushes the test output buffered by the parent
  // nor runs exit handlers.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child stays as a zombie and its id still counts as in use.
  waitpid(child, nullptr, 0);
  return std::to_string(child);
}

TEST(TemporaryFiles, AreNamedBesideTheirTargetAndCreatedOnce) {
  TempFolder folder;
  std::string first, second;
  const int a = create_temporary_beside(folder.file("kqbpz.ini"), first, 0640);
  const int b = create_temporary_beside(folder.file("kqbpz.ini"), second, 0640);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  close(a);
  close(b);
  EXPECT_NE(first, second);
  // rfind with position 0 tests for a prefix: a dot, the target's name, then this process's id.
  EXPECT_EQ(first.rfind(folder.file(".kqbpz.ini." + std::to_string(getpid()) + "."), 0), 0u);
  struct stat info {};
  ASSERT_EQ(stat(first.c_str(), &info), 0);
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 077, for example, 0640 becomes 0600.
  EXPECT_EQ(info.st_mode & 0777, 0640 & ~mask);
  EXPECT_LT(create_temporary_beside(folder.file("missing/kqbpz.ini"), first, 0600), 0);
}

TEST(TemporaryFiles, OnlyOursWhoseWriterEndedAreRemoved) {
  TempFolder folder;
  const std::string dead = ended_process();
  const std::string alive = std::to_string(getpid());
  // A target's name may hold dots itself, as .a.b.c.mdb does. The id 1 belongs to a process that
  // an ordinary user may not signal, yet it runs.
  const struct {
    std::string name;
    bool removed;
    bool removed_for_backup;  // when only the backup's are asked for
  } cases[] = {
      {".kqbpz.ini." + dead + ".0.tmp", true, false},
      {".BFsd.bak." + dead + ".12.tmp", true, true},
      {".BFsd.bak." + dead + ".12.tmp-journal", true, true},
      {".a.b.c.mdb." + dead + ".3.tmp-wal", true, false},
      {".BFsd.bak." + alive + ".1.tmp", false, false},  // a writer that still runs
      {".BFsd.bak.1.1.tmp", false, false},              // init runs
      {"BFsd.bak." + dead + ".1.tmp", false, false},    // not hidden: not ours
      {".BFsd.bak.x.1.tmp", false, false},
      {".BFsd.bak." + dead + ".tmp", false, false},
      {"." + dead + ".1.tmp", false, false},
      {".BFsd.bak." + dead + ".1.tmp.old", false, false},
      {"BFsd.bak", false, false},
  };
  for (const bool only_backup : {true, false}) {
    // Written anew for each pass, because the pass before removed some of them.
    for (const auto& c : cases) write_bytes(folder.file(c.name), "x");
    if (only_backup)
      remove_stale_temporaries_beside(folder.file("BFsd.bak"));
    else
      remove_stale_temporaries(folder.path());
    for (const auto& c : cases) {
      const bool gone = access(folder.file(c.name).c_str(), F_OK) != 0;
      EXPECT_EQ(gone, only_backup ? c.removed_for_backup : c.removed) << c.name;
    }
  }
}

}  // namespace
}  // namespace vn
