// The update's publisher for the tests: a fresh minisign key pair (made with `minisign -G -W`,
// no password) that signs update files with the real minisign command, as a publisher does.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "update/update_environment.h"
#include "update/update_signature.h"

extern char** environ;

namespace vn::test_support {

// Runs a command with its output discarded; its exit code, -1 when it could not run.
inline int run_command(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class Publisher {
 public:
  Publisher() {
    run_command(
        {"minisign", "-G", "-W", "-f", "-p", keys_.file("key.pub"), "-s", keys_.file("key.sec")});
  }
  // The second line of the ".pub" file, as it goes into vornetic.ini.
  std::string public_key_line() const {
    const std::string pub = read_bytes(keys_.file("key.pub"));
    const std::size_t start = pub.find('\n') + 1;
    return pub.substr(start, pub.find('\n', start) - start);
  }
  MinisignKey public_key() const {
    return decode_minisign_key(public_key_line()).value_or(MinisignKey{});
  }
  // The ".minisig" text of a file on disk under this trusted comment; legacy: the old "-l" form.
  std::string sign_file(const std::string& path, const std::string& comment,
                        bool legacy = false) const {
    const std::string signature = keys_.file("out.minisig");
    std::vector<std::string> argv{"minisign", "-S", "-s",   keys_.file("key.sec"), "-m", path, "-x",
                                  signature,  "-t", comment};
    if (legacy) argv.push_back("-l");
    if (run_command(argv) != 0) return {};
    return read_bytes(signature);
  }
  std::string sign(const std::string& bytes, const std::string& comment,
                   bool legacy = false) const {
    write_bytes(keys_.file("file"), bytes);
    return sign_file(keys_.file("file"), comment, legacy);
  }
  // A release file's signature: its name, the offered version and its size in the comment.
  std::string sign_release(const std::string& name, const std::string& bytes,
                           const std::string& version = "2.0.0.1") const {
    return sign(bytes,
                update_trusted_comment(version, name, static_cast<std::int64_t>(bytes.size())));
  }
  // An environment of a program called "vornetic" in folder, trusting this publisher.
  UpdateEnvironment environment(const std::string& folder) const {
    UpdateEnvironment e;
    e.program_folder = folder;
    e.program_file = folder + "/vornetic";
    e.public_key = public_key();
    e.process_id = 0;
    return e;
  }

 private:
  TempFolder keys_;
};

}  // namespace vn::test_support
