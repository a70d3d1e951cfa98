// The sqlcipher command-line tool run on a database file, to look at it from outside the program.
#pragma once

#include <string>

namespace vn::test_support {

struct CliResult {
  int exit_code = -1;
  std::string output;
};

// Runs the tool on the file with the script (written to script_path) on its standard input.
CliResult run_sqlcipher_cli(const std::string& database, const std::string& script,
                            const std::string& script_path);

}  // namespace vn::test_support
