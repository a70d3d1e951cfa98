// Installing checked update files in a temporary program folder, and the replacement script
// run against a fake program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/crash_rounds.h"
#include "support/file_checks.h"
#include "support/small_disk.h"
#include "support/update_publisher.h"
#include "support/zip_maker.h"
#include "update/update_downloads.h"
#include "update/update_install.h"
#include "update/update_session.h"

namespace vn {
namespace {

using test_support::exists;
using test_support::make_zip;
using test_support::read_bytes;
using test_support::TempFolder;
using test_support::write_bytes;

class UpdateInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    UpdateOffer offer;
    offer.newest_version = "2.0.0.1";
    session.set_offer(offer);
    session.set_environment(publisher.environment(folder.path()));
    write_bytes(folder.file("vornetic"), "old program");
    ::chmod(folder.file("vornetic").c_str(), 0750);
  }

  // Installs into `program` from now on (a program called "vornetic" there).
  void program_folder(const std::string& program) {
    here = program;
    session.set_environment(publisher.environment(program));
  }
  // As the download chain leaves it: "<name>.tmp" with its signature beside it. Not signed
  // ok: the signature is of other bytes of the same size.
  void downloaded(const std::string& name, const std::string& bytes, bool signed_ok = true) {
    session.set_current_file(name, here + "/" + name + ".tmp");
    write_bytes(session.current_file().temp_path, bytes);
    std::string signed_bytes = bytes;
    if (!signed_ok) signed_bytes.back() ^= 1;
    write_bytes(update_signature_path(here, name), publisher.sign_release(name, signed_bytes));
  }
  std::string zip_bytes(const std::vector<test_support::ZipEntry>& entries) {
    const std::string path = scratch.file("made.zip");
    EXPECT_TRUE(make_zip(path, entries));
    std::string bytes = read_bytes(path);
    std::filesystem::remove(path);
    return bytes;
  }

  TempFolder folder;
  std::string here = folder.path();  // the program folder
  TempFolder scratch;                // where the archives are made
  test_support::Publisher publisher;
  UpdateSession session;
};

TEST(ZipNames, BeforeTheLastTheEndCountsForTheLastAnyPlace) {
  struct Case {
    const char* name;
    bool ends, holds;
  } cases[] = {{"a.zip", true, true},      {"A.ZIP", true, true},       {"b.Zip", true, true},
               {"a.zip.old", false, true}, {"zipper.exe", false, true}, {"new.exe", false, false},
               {"zi", false, false},       {"说明.zIp", true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(ends_in_zip(c.name), c.ends) << c.name;
    EXPECT_EQ(holds_zip(c.name), c.holds) << c.name;
  }
}

TEST_F(UpdateInstall, FilesBeforeTheLastReplaceTheirNamesakesOrUnpack) {
  write_bytes(folder.file("a.dll"), "old dll");
  downloaded("a.dll", "new dll");
  EXPECT_TRUE(install_update_file(session));
  EXPECT_EQ(read_bytes(folder.file("a.dll")), "new dll");
  EXPECT_FALSE(exists(folder.file("a.dll.tmp")));
  EXPECT_FALSE(exists(update_signature_path(folder.path(), "a.dll")));

  downloaded("data.Zip", zip_bytes({{"data/table.txt", "rows"}, {"../outside.txt", "no"}}));
  EXPECT_TRUE(install_update_file(session));
  EXPECT_EQ(read_bytes(folder.file("data/table.txt")), "rows");
  EXPECT_TRUE(exists(folder.file("data.Zip")));  // the archive stays
  EXPECT_FALSE(exists(folder.file("../outside.txt")));

  downloaded("a.zip.old", zip_bytes({{"inside.txt", "x"}}));
  EXPECT_TRUE(install_update_file(session));
  EXPECT_TRUE(exists(folder.file("a.zip.old")));
  EXPECT_FALSE(exists(folder.file("inside.txt")));
}

TEST_F(UpdateInstall, AFileThatFailsItsCheckIsDeletedAndNotInstalled) {
  struct Case {
    const char* what;
    bool signed_ok;
    bool drop_signature;
    bool drop_key;
  } cases[] = {{"altered file", false, false, false},
               {"no signature", true, true, false},
               {"no key configured", true, false, true}};
  for (const Case& c : cases) {
    write_bytes(folder.file("a.dll"), "old dll");
    downloaded("a.dll", "new dll", c.signed_ok);
    if (c.drop_signature) std::filesystem::remove(update_signature_path(folder.path(), "a.dll"));
    UpdateEnvironment environment = publisher.environment(folder.path());
    if (c.drop_key) environment.public_key = {};
    session.set_environment(environment);
    EXPECT_FALSE(install_update_file(session)) << c.what;
    EXPECT_EQ(read_bytes(folder.file("a.dll")), "old dll") << c.what;
    EXPECT_FALSE(exists(folder.file("a.dll.tmp"))) << c.what;
    downloaded("vornetic", "new program", c.signed_ok);
    if (c.drop_signature) std::filesystem::remove(update_signature_path(folder.path(), "vornetic"));
    EXPECT_EQ(install_last_update_file(session).status, FinalInstallStatus::check_failed) << c.what;
    EXPECT_FALSE(exists(folder.file("vornetic.tmp"))) << c.what;
    EXPECT_FALSE(exists(folder.file(kUpdateScriptName))) << c.what;
    EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program") << c.what;
  }
}

TEST_F(UpdateInstall, ALastPlainFileBecomesTheProgramThroughTheScript) {
  write_bytes(folder.file(kUpdateScriptName), "left by an earlier update, much longer than this");
  downloaded("vornetic", "new program");
  const FinalInstall install = install_last_update_file(session);
  ASSERT_EQ(install.status, FinalInstallStatus::script_written);
  EXPECT_EQ(install.script_path, folder.file(kUpdateScriptName));
  const std::string script = read_bytes(install.script_path);
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  EXPECT_NE(
      script.find("mv -f '" + folder.file("vornetic.tmp") + "' '" + folder.file("vornetic") + "'"),
      std::string::npos);
  EXPECT_EQ(read_bytes(folder.file("vornetic.tmp")), "new program");
  struct stat st {};
  ASSERT_EQ(::stat(folder.file("vornetic.tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);  // the old program's permissions
}

TEST_F(UpdateInstall, ALastPlainFileUnderAnotherNameIsNotTheProgram) {
  // Each really signed by the publisher for this release, under its own name.
  for (const char* name : {"help.txt", "a.dll", "Vornetic", "vornetic.exe", "vornetic.tmp"}) {
    downloaded(name, "31 bytes of a signed help text.");
    EXPECT_EQ(install_last_update_file(session).status, FinalInstallStatus::check_failed) << name;
    EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program") << name;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"vornetic"}) << name;
  }
}

TEST_F(UpdateInstall, ALastArchiveIsUnpackedThroughTheUnpackFolder) {
  write_bytes(folder.file("help.chm"), "old help");
  downloaded("new.zip", zip_bytes({{"vornetic", "new program"},
                                   {"help.chm", "new help"},
                                   {"sub/extra.txt", "not copied"}}));
  const FinalInstall install = install_last_update_file(session);
  ASSERT_EQ(install.status, FinalInstallStatus::script_written);
  EXPECT_EQ(read_bytes(folder.file("help.chm")), "new help");
  EXPECT_EQ(read_bytes(folder.file("vornetic.tmp")), "new program");
  EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program");
  EXPECT_FALSE(exists(folder.file("sub")));
  EXPECT_FALSE(exists(folder.file("new.zip")));
  EXPECT_FALSE(exists(folder.file(kUnpackFolderName)));
  EXPECT_EQ(session.current_file().name, "vornetic");
}

TEST_F(UpdateInstall, OnlyWhatTheCurrentArchiveHoldsIsInstalled) {
  // Left in lsml by an update whose unpack failed: a stale program and a file of its own.
  std::filesystem::create_directory(folder.file(kUnpackFolderName));
  write_bytes(folder.file(std::string(kUnpackFolderName) + "/vornetic"), "stale program");
  write_bytes(folder.file(std::string(kUnpackFolderName) + "/stale.dll"), "stale");
  downloaded("new.zip", zip_bytes({{"help.chm", "new help"}}));
  EXPECT_EQ(install_last_update_file(session).status, FinalInstallStatus::no_program_file);
  EXPECT_EQ(read_bytes(folder.file("help.chm")), "new help");
  EXPECT_FALSE(exists(folder.file("stale.dll")));
  EXPECT_FALSE(exists(folder.file("vornetic.tmp")));
  EXPECT_FALSE(exists(folder.file(kUpdateScriptName)));
}

TEST_F(UpdateInstall, AnArchiveThatWouldWriteAProtectedNameIsRefusedWhole) {
  struct Case {
    const char* entry;
    bool last;
  } cases[] = {{"kqbpz.ini", false},
               {"vornetic.ini", false},
               {"lumosj.mdb", true},
               {"BFsd.bak", true},
               {"Lumosj.MDB", false}};
  for (const Case& c : cases) {
    write_bytes(folder.file(c.entry), "the user's own");
    downloaded("new.zip", zip_bytes({{"vornetic", "new program"}, {c.entry, "replaced"}}));
    if (c.last) {
      EXPECT_EQ(install_last_update_file(session).status, FinalInstallStatus::check_failed)
          << c.entry;
      EXPECT_FALSE(exists(folder.file("vornetic.tmp"))) << c.entry;
    } else {
      EXPECT_FALSE(install_update_file(session)) << c.entry;
    }
    EXPECT_EQ(read_bytes(folder.file(c.entry)), "the user's own") << c.entry;
    EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program") << c.entry;
    EXPECT_FALSE(exists(folder.file("new.zip"))) << c.entry;
    EXPECT_FALSE(exists(folder.file(kUnpackFolderName))) << c.entry;
    EXPECT_FALSE(exists(folder.file(kUpdateScriptName))) << c.entry;
  }
}

TEST_F(UpdateInstall, AnArchiveWithoutTheProgramLeavesTheProgramAlone) {
  // A name that differs only in letter case is not the program.
  downloaded("new.zip", zip_bytes({{"Vornetic", "look-alike"}}));
  EXPECT_EQ(install_last_update_file(session).status, FinalInstallStatus::no_program_file);
  EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program");
  EXPECT_FALSE(exists(folder.file(kUpdateScriptName)));
}

TEST_F(UpdateInstall, ADamagedArchiveNamesItselfAndLeavesNothing) {
  downloaded("zipper.exe", "not an archive at all");
  const FinalInstall install = install_last_update_file(session);
  EXPECT_EQ(install.status, FinalInstallStatus::unpack_failed);
  EXPECT_EQ(install.archive_name, "zipper.exe");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"vornetic"});
}

// Random bytes, which no archive makes smaller.
std::string incompressible(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

TEST_F(UpdateInstall, TheProgramOutOfAnArchiveIsMovedWholeNotCopied) {
  // A disk with room for the archive and one unpacked copy of the program, not for a second.
  const std::string small = folder.file("small");
  std::filesystem::create_directory(small);
  const std::string program = incompressible(1500 * 1024, 1);
  const std::string archive = zip_bytes({{"vornetic", program}, {"help.chm", "new help"}});
  const test_support::SmallDiskRun run = test_support::run_on_small_disk(small, 4 << 20, [&] {
    program_folder(small);
    write_bytes(small + "/vornetic", "old program");
    write_bytes(small + "/help.chm", "old help");
    downloaded("new.zip", archive);
    const FinalInstall install = install_last_update_file(session);
    if (install.status != FinalInstallStatus::script_written)
      return "status " + std::to_string(static_cast<int>(install.status));
    if (read_bytes(small + "/vornetic.tmp") != program)
      return "the script would install " +
             std::to_string(read_bytes(small + "/vornetic.tmp").size()) + " bytes of " +
             std::to_string(program.size());
    if (read_bytes(small + "/help.chm") != "new help") return std::string("help.chm not replaced");
    const std::vector<std::string> left = test_support::entries_in(small);
    const std::vector<std::string> expected{"help.chm", "update.bat", "vornetic", "vornetic.tmp"};
    if (left != expected) return "left: " + std::to_string(left.size()) + " files";
    return std::string();
  });
  if (!run.ran) GTEST_SKIP() << "no tmpfs in a mount namespace of our own here";
  EXPECT_EQ(run.failure, "");
}

TEST_F(UpdateInstall, AnArchiveThatWouldNotFitOrCannotBeUnpackedStopsTheUpdate) {
  const std::string small = folder.file("small");
  std::filesystem::create_directory(small);
  // 8 MiB of zeros packs into a few KiB; the disk has 4 MiB.
  const std::string zeros = zip_bytes({{"data.bin", std::string(8 << 20, '\0')}});
  const std::string two_files = zip_bytes(
      {{"part1.bin", std::string(3 << 20, '\0')}, {"part2.bin", std::string(3 << 20, '\0')}});
  ASSERT_LT(zeros.size(), 64u * 1024);
  struct Case {
    const char* what;
    std::string name;
    const std::string* bytes;
    bool last;
    FinalInstallStatus status;
  } cases[] = {
      {"a file before the last larger than the disk", "data.zip", &zeros, false, {}},
      {"entries larger than the disk together", "data.zip", &two_files, false, {}},
      {"the last archive larger than the disk", "new.zip", &zeros, true,
       FinalInstallStatus::no_room},
  };
  const std::string damaged = "a signed archive that is not one";
  for (const Case& c : cases) {
    const test_support::SmallDiskRun run = test_support::run_on_small_disk(small, 4 << 20, [&] {
      program_folder(small);
      write_bytes(small + "/vornetic", "old program");
      downloaded(c.name, *c.bytes);
      const std::uint64_t free_before = test_support::free_bytes(small);
      if (c.last) {
        const FinalInstall install = install_last_update_file(session);
        if (install.status != c.status)
          return "status " + std::to_string(static_cast<int>(install.status));
      } else if (install_update_file(session)) {
        return std::string("installed, and the chain would go on");
      }
      if (test_support::free_bytes(small) < free_before) return std::string("bytes were written");
      if (test_support::entries_in(small) != std::vector<std::string>{"vornetic"})
        return std::string("left more than the program");
      return std::string();
    });
    if (!run.ran) GTEST_SKIP() << "no tmpfs in a mount namespace of our own here";
    EXPECT_EQ(run.failure, "") << c.what;
  }
  // An archive that cannot be read stops the chain like a failed check.
  downloaded("data.zip", damaged);
  EXPECT_FALSE(install_update_file(session));
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"small", "vornetic"}));
}

TEST_F(UpdateInstall, LeftoversOfAnUpdateGoAndEverythingElseStays) {
  std::filesystem::create_directories(folder.file("lsml/sub"));
  write_bytes(folder.file("lsml/sub/vornetic"), "unpacked");
  const std::vector<std::string> ours{"vornetic.tmp", "new.zip.tmp", "a.dll.minisig.tmp",
                                      "帮助.txt.tmp"};
  const std::vector<std::string> others{
      "vornetic",      "kqbpz.ini", "vornetic.ini", "lumosj.mdb",  ".kqbpz.ini.4242.0.tmp",
      "data.zip",      "BFsd.bak",  "notes.txt",    ".hidden.tmp", "lumosj.mdb.tmp",
      "kqbpz.ini.tmp", "update.bat"};
  for (const std::string& name : ours) write_bytes(folder.file(name), "left");
  for (const std::string& name : others) write_bytes(folder.file(name), "kept");
  remove_update_leftovers(folder.path(), {}, folder.file("new.zip.tmp"));
  std::vector<std::string> expected = others;
  expected.push_back("new.zip.tmp");  // the one to keep
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.entries(), expected);
  // A name the chain offered goes even when it begins with a full stop.
  write_bytes(folder.file(".hidden.minisig.tmp"), "left");
  remove_update_leftovers(folder.path(), {".hidden"});
  expected.erase(std::find(expected.begin(), expected.end(), ".hidden.tmp"));
  expected.erase(std::find(expected.begin(), expected.end(), "new.zip.tmp"));
  EXPECT_EQ(folder.entries(), expected);
}

// A process id that no process has any more.
long ended_process_id() {
  const pid_t child = ::fork();
  // _exit leaves without running the exit handlers or flushing the output buffers that the child
  // shares with the test program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for, so its id is free and a script that waits for this process to
  // end can go on at once.
  return child;
}

TEST(UpdateScript, QuotesEveryPath) {
  EXPECT_EQ(shell_quote("plain"), "'plain'");
  // Between single quotes the shell takes everything literally except the quote itself. That one
  // is written by closing the string, adding an escaped quote and opening it again: it's becomes
  // 'it'\''s'.
  EXPECT_EQ(shell_quote("it's $HOME `x` \"y\""), "'it'\\''s $HOME `x` \"y\"'");
}

TEST(UpdateScript, ReplacesAndStartsTheProgramOnlyWhenTheNewOneIsThere) {
  TempFolder temp;
  const std::string folder = temp.file("程序 it's $HOME `x`");
  std::filesystem::create_directory(folder);
  struct Case {
    const char* what;
    bool new_file_there;
  } cases[] = {{"new program present", true}, {"new program missing", false}};
  for (const Case& c : cases) {
    UpdateScript s;
    s.program_folder = folder;
    s.program_file = folder + "/vornetic";
    s.new_file = folder + "/vornetic.tmp";
    s.script_path = folder + "/" + kUpdateScriptName;
    s.process_id = ended_process_id();
    write_bytes(s.program_file, "#!/bin/sh\necho old > started.txt\n");
    ::chmod(s.program_file.c_str(), 0755);
    std::filesystem::remove(folder + "/started.txt");
    if (c.new_file_there) {
      write_bytes(s.new_file, "#!/bin/sh\necho new > started.txt\n");
      ::chmod(s.new_file.c_str(), 0755);
    }
    write_bytes(s.script_path, update_script_text(s));
    ASSERT_TRUE(run_update_script(s.script_path));
    ASSERT_TRUE(test_support::wait_until([&] { return !exists(s.script_path); })) << c.what;
    if (c.new_file_there) {
      ASSERT_TRUE(test_support::wait_until([&] { return exists(folder + "/started.txt"); }));
      // The started program ran in the program folder.
      ASSERT_TRUE(
          test_support::wait_until([&] { return read_bytes(folder + "/started.txt") == "new\n"; }));
      EXPECT_EQ(read_bytes(s.program_file), "#!/bin/sh\necho new > started.txt\n");
      EXPECT_FALSE(exists(s.new_file));
    } else {
      EXPECT_EQ(read_bytes(s.program_file), "#!/bin/sh\necho old > started.txt\n") << c.what;
      EXPECT_FALSE(exists(folder + "/started.txt")) << c.what;
    }
  }
}

TEST_F(UpdateInstall, AnInstallationKilledAtAnyMomentLeavesTheOldOrTheNewProgram) {
  // Write n of round r installs version "r.n" as the program: a file before the last named
  // like the program, an archive before the last holding it, or the last file and its script.
  int round_number = 0;
  const auto version = [&](long n) {
    return "#!/bin/sh\n# " + std::to_string(round_number) + "." + std::to_string(n) + "\n" +
           std::string(300000, '#') + "\n";
  };
  const std::string program = folder.file("vornetic");
  std::string installed = version(0);
  write_bytes(program, installed);
  UpdateEnvironment environment = publisher.environment(folder.path());
  environment.process_id = ended_process_id();
  session.set_environment(environment);
  test_support::run_crash_rounds(
      {"update installation", 100, 30000},
      [&](test_support::CrashReporter& reporter) {
        for (long n = 1;; ++n) {
          reporter.begin(n);
          bool ok = true;
          if (n % 3 == 1) {
            downloaded("vornetic", version(n));
            ok = install_update_file(session);
          } else if (n % 3 == 2) {
            downloaded("pack.zip", zip_bytes({{"vornetic", version(n)}}));
            ok = install_update_file(session);
          } else {
            downloaded("vornetic", version(n));
            const FinalInstall install = install_last_update_file(session);
            ok = install.status == FinalInstallStatus::script_written;
            // The script runs in this process's group, so the kill takes it too.
            const char* argv[] = {"/bin/sh", install.script_path.c_str(), nullptr};
            pid_t script = 0;
            ok = ok && posix_spawn(&script, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv),
                                   environ) == 0;
            int status = 0;
            ok = ok && waitpid(script, &status, 0) == script && WIFEXITED(status) &&
                 WEXITSTATUS(status) == 0;
          }
          if (!ok || read_bytes(program) != version(n)) _exit(2);
          reporter.done(n);
        }
      },
      [&](const test_support::CrashRound& round) {
        ASSERT_TRUE(exists(program)) << "the program file is never missing";
        const std::string now = read_bytes(program);
        const std::string last = round.last_done() > 0 ? version(round.last_done()) : installed;
        ASSERT_TRUE(now == last || (round.begun && now == version(*round.begun)))
            << "the program holds " << now.size() << " bytes: " << now.substr(0, 20);
        installed = now;
        ++round_number;
      });
}

TEST_F(UpdateInstall, ALastArchiveKilledAtAnyMomentLeavesEveryFileOldOrNew) {
  // Write n of round r installs release "r.n" from a last archive: the program (as
  // "vornetic.tmp", for the script) and three files beside it.
  const std::vector<std::string> files{"a.txt", "b.dll", "c.chm"};
  int round_number = 0;
  const auto release = [&](const std::string& name, long n) {
    return name + " " + std::to_string(round_number) + "." + std::to_string(n) + "\n" +
           std::string(200000, '#') + "\n";
  };
  std::map<std::string, std::string> installed;
  for (const std::string& name : files) {
    installed[name] = release(name, 0);
    write_bytes(folder.file(name), installed[name]);
  }
  test_support::run_crash_rounds(
      {"installation of a last archive", 60, 30000},
      [&](test_support::CrashReporter& reporter) {
        for (long n = 1;; ++n) {
          std::vector<test_support::ZipEntry> entries{{"vornetic", release("vornetic", n)}};
          for (const std::string& name : files) entries.push_back({name, release(name, n)});
          downloaded("pack.zip", zip_bytes(entries));
          reporter.begin(n);
          if (install_last_update_file(session).status != FinalInstallStatus::script_written)
            _exit(2);
          reporter.done(n);
        }
      },
      [&](const test_support::CrashRound& round) {
        for (const std::string& name : files) {
          ASSERT_TRUE(exists(folder.file(name))) << name << " is never missing";
          const std::string now = read_bytes(folder.file(name));
          bool whole = now == installed[name];
          for (const long n : round.done) whole = whole || now == release(name, n);
          if (round.begun) whole = whole || now == release(name, *round.begun);
          ASSERT_TRUE(whole) << name << " holds " << now.size() << " bytes: " << now.substr(0, 12);
          installed[name] = now;
        }
        EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program");
        // The next start removes what the killed installation left.
        remove_update_leftovers(folder.path());
        std::vector<std::string> expected = files;
        expected.push_back("vornetic");
        std::vector<std::string> left = folder.entries();
        left.erase(std::remove(left.begin(), left.end(), std::string(kUpdateScriptName)),
                   left.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(left, expected);
        ++round_number;
      });
}

}  // namespace
}  // namespace vn
