// Installing checked update files in a temporary program folder, and the replacement script
// run against a fake program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spawn.h>
#include <filesystem>

#include "session/globals.h"
#include "support/crash_rounds.h"
#include "support/file_checks.h"
#include "support/update_publisher.h"
#include "support/zip_maker.h"
#include "update/update_downloads.h"
#include "update/update_install.h"

namespace vn {
namespace {

using testing::exists;
using testing::make_zip;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

class UpdateInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    init_globals();
    globals().update_newest_version = "2.0.0.1";
    set_update_environment(publisher.environment(folder.path()));
    write_bytes(folder.file("vornetic"), "old program");
    ::chmod(folder.file("vornetic").c_str(), 0750);
  }
  void TearDown() override {
    set_update_environment({});
    free_globals();
  }

  // As the download chain leaves it: "<name>.tmp" with its signature beside it. Not signed
  // ok: the signature is of other bytes of the same size.
  void downloaded(const std::string& name, const std::string& bytes, bool signed_ok = true) {
    Globals& g = globals();
    g.update_file_name = name;
    g.download_temp_path = folder.file(name + ".tmp");
    write_bytes(g.download_temp_path, bytes);
    std::string signed_bytes = bytes;
    if (!signed_ok) signed_bytes.back() ^= 1;
    write_bytes(update_signature_path(folder.path(), name),
                publisher.sign_release(name, signed_bytes));
  }
  std::string zip_bytes(const std::vector<testing::ZipEntry>& entries) {
    const std::string path = folder.file("made.zip.src");
    EXPECT_TRUE(make_zip(path, entries));
    std::string bytes = read_bytes(path);
    std::filesystem::remove(path);
    return bytes;
  }

  TempFolder folder;
  testing::Publisher publisher;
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
  EXPECT_TRUE(install_update_file());
  EXPECT_EQ(read_bytes(folder.file("a.dll")), "new dll");
  EXPECT_FALSE(exists(folder.file("a.dll.tmp")));
  EXPECT_FALSE(exists(update_signature_path(folder.path(), "a.dll")));

  downloaded("data.Zip", zip_bytes({{"data/table.txt", "rows"}, {"../outside.txt", "no"}}));
  EXPECT_TRUE(install_update_file());
  EXPECT_EQ(read_bytes(folder.file("data/table.txt")), "rows");
  EXPECT_TRUE(exists(folder.file("data.Zip")));  // the archive stays
  EXPECT_FALSE(exists(folder.file("../outside.txt")));

  downloaded("a.zip.old", zip_bytes({{"inside.txt", "x"}}));
  EXPECT_TRUE(install_update_file());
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
    set_update_environment(environment);
    EXPECT_FALSE(install_update_file()) << c.what;
    EXPECT_EQ(read_bytes(folder.file("a.dll")), "old dll") << c.what;
    EXPECT_FALSE(exists(folder.file("a.dll.tmp"))) << c.what;
    globals().update_file_name = "new.exe";
    downloaded("new.exe", "program", c.signed_ok);
    if (c.drop_signature) std::filesystem::remove(update_signature_path(folder.path(), "new.exe"));
    EXPECT_EQ(install_last_update_file().status, FinalInstallStatus::check_failed) << c.what;
    EXPECT_FALSE(exists(folder.file("new.exe.tmp"))) << c.what;
    EXPECT_FALSE(exists(folder.file(kUpdateScriptName))) << c.what;
  }
}

TEST_F(UpdateInstall, ALastPlainFileBecomesTheProgramThroughTheScript) {
  write_bytes(folder.file(kUpdateScriptName), "left by an earlier update, much longer than this");
  downloaded("build-2.exe", "new program");
  const FinalInstall install = install_last_update_file();
  ASSERT_EQ(install.status, FinalInstallStatus::script_written);
  EXPECT_EQ(install.script_path, folder.file(kUpdateScriptName));
  const std::string script = read_bytes(install.script_path);
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  EXPECT_NE(script.find("mv -f '" + folder.file("build-2.exe.tmp") + "' '" +
                        folder.file("vornetic") + "'"),
            std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(folder.file("build-2.exe.tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);  // the old program's permissions
}

TEST_F(UpdateInstall, ALastArchiveIsUnpackedThroughTheUnpackFolder) {
  write_bytes(folder.file("help.chm"), "old help");
  downloaded("new.zip", zip_bytes({{"vornetic", "new program"},
                                   {"help.chm", "new help"},
                                   {"sub/extra.txt", "not copied"}}));
  const FinalInstall install = install_last_update_file();
  ASSERT_EQ(install.status, FinalInstallStatus::script_written);
  EXPECT_EQ(read_bytes(folder.file("help.chm")), "new help");
  EXPECT_EQ(read_bytes(folder.file("vornetic.tmp")), "new program");
  EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program");
  EXPECT_FALSE(exists(folder.file("sub")));
  EXPECT_FALSE(exists(folder.file("new.zip")));
  EXPECT_FALSE(exists(folder.file(kUnpackFolderName)));
  EXPECT_EQ(globals().update_file_name, "vornetic");
}

TEST_F(UpdateInstall, OnlyWhatTheCurrentArchiveHoldsIsInstalled) {
  // Left in lsml by an update whose unpack failed: a stale program and a file of its own.
  std::filesystem::create_directory(folder.file(kUnpackFolderName));
  write_bytes(folder.file(std::string(kUnpackFolderName) + "/vornetic"), "stale program");
  write_bytes(folder.file(std::string(kUnpackFolderName) + "/stale.dll"), "stale");
  downloaded("new.zip", zip_bytes({{"help.chm", "new help"}}));
  EXPECT_EQ(install_last_update_file().status, FinalInstallStatus::no_program_file);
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
      EXPECT_EQ(install_last_update_file().status, FinalInstallStatus::check_failed) << c.entry;
      EXPECT_FALSE(exists(folder.file("vornetic.tmp"))) << c.entry;
    } else {
      EXPECT_FALSE(install_update_file()) << c.entry;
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
  EXPECT_EQ(install_last_update_file().status, FinalInstallStatus::no_program_file);
  EXPECT_EQ(read_bytes(folder.file("vornetic")), "old program");
  EXPECT_FALSE(exists(folder.file(kUpdateScriptName)));
}

TEST_F(UpdateInstall, ADamagedArchiveNamesItselfAndStays) {
  downloaded("zipper.exe", "not an archive at all");
  const FinalInstall install = install_last_update_file();
  EXPECT_EQ(install.status, FinalInstallStatus::unpack_failed);
  EXPECT_EQ(install.archive_name, "zipper.exe");
  EXPECT_TRUE(exists(folder.file("zipper.exe")));
  EXPECT_TRUE(exists(folder.file(kUnpackFolderName)));
  EXPECT_FALSE(exists(folder.file(kUpdateScriptName)));
}

// A process id that no process has any more.
long ended_process_id() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(UpdateScript, QuotesEveryPath) {
  EXPECT_EQ(shell_quote("plain"), "'plain'");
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
    ASSERT_TRUE(testing::wait_until([&] { return !exists(s.script_path); })) << c.what;
    if (c.new_file_there) {
      ASSERT_TRUE(testing::wait_until([&] { return exists(folder + "/started.txt"); }));
      // The started program ran in the program folder.
      ASSERT_TRUE(
          testing::wait_until([&] { return read_bytes(folder + "/started.txt") == "new\n"; }));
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
  set_update_environment(environment);
  testing::run_crash_rounds(
      {"update installation", 100, 30000},
      [&](testing::CrashReporter& reporter) {
        for (long n = 1;; ++n) {
          reporter.begin(n);
          bool ok = true;
          if (n % 3 == 1) {
            downloaded("vornetic", version(n));
            ok = install_update_file();
          } else if (n % 3 == 2) {
            downloaded("pack.zip", zip_bytes({{"vornetic", version(n)}}));
            ok = install_update_file();
          } else {
            downloaded("build.exe", version(n));
            const FinalInstall install = install_last_update_file();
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
      [&](const testing::CrashRound& round) {
        ASSERT_TRUE(exists(program)) << "the program file is never missing";
        const std::string now = read_bytes(program);
        const std::string last = round.last_done() > 0 ? version(round.last_done()) : installed;
        ASSERT_TRUE(now == last || (round.begun && now == version(*round.begun)))
            << "the program holds " << now.size() << " bytes: " << now.substr(0, 20);
        installed = now;
        ++round_number;
      });
}

}  // namespace
}  // namespace vn
