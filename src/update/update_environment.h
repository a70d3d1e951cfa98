// Where the update installs and whose key it trusts. Qt-free.
#pragma once

#include <string>

#include "update/update_signature.h"

namespace vn {

struct UpdateEnvironment {
  std::string program_folder;  // where update files are downloaded and installed
  std::string program_file;    // the running program's file, which the last file replaces
  MinisignKey public_key;      // the publisher's key; unusable: nothing is installed
  long process_id = 0;         // the process the replacement script waits for
};

// The publisher's key from the program configuration in program_folder; unusable when it is
// missing or not a minisign public key.
MinisignKey read_update_public_key(const std::string& program_folder);

// This process: the executable's file, its id, the key read from the configuration.
UpdateEnvironment current_update_environment(const std::string& program_folder);

}  // namespace vn
