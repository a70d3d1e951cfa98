// Where the update installs and whose key it trusts. Qt-free.
#pragma once

#include <string>
#include <string_view>

namespace vn {

// Key of the publisher's Ed25519 public key in the program configuration (vornetic.ini,
// section [config]): 64 hex digits or the base64 of its 32 bytes.
inline constexpr const char* kUpdatePublicKeySetting = "update_public_key";

struct UpdateEnvironment {
  std::string program_folder;  // where update files are downloaded and installed
  std::string program_file;    // the running program's file, which the last file replaces
  std::string public_key;      // the publisher's key, 32 bytes; empty: nothing is installed
  long process_id = 0;         // the process the replacement script waits for
};

// The 32 key bytes from their text form, or an empty text when it is neither form.
std::string decode_public_key(std::string_view text);

// The publisher's key from the program configuration in program_folder, decoded.
std::string read_update_public_key(const std::string& program_folder);

// This process: the executable's file, its id, the key read from the configuration.
UpdateEnvironment current_update_environment(const std::string& program_folder);

// Safe from any thread.
void set_update_environment(const UpdateEnvironment& environment);
UpdateEnvironment update_environment();

// True when the signature file holds the publisher's detached Ed25519 signature (64 bytes) of
// the file's bytes. False for a missing file, a signature of any other length or an empty key.
bool verify_update_file(const std::string& file, const std::string& signature_file,
                        const std::string& public_key);

}  // namespace vn
