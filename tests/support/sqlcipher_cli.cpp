/*
 * Writes the script to disk, runs the sqlcipher tool on it through the shell and collects what the
 * tool prints along with its exit code.
 */
#include "support/sqlcipher_cli.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace vn::test_support {

CliResult run_sqlcipher_cli(const std::string& database, const std::string& script,
                            const std::string& script_path) {
  {
    // The inner block closes the file, so the whole script is on disk before the shell opens it.
    std::ofstream out(script_path, std::ios::binary);
    out << script;
  }
  CliResult result;
  const std::string command = "sqlcipher -bail '" + database + "' < '" + script_path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vn::test_support
